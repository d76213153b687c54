#pragma once

#include <QString>

#include <string_view>

// File names and folder keys are kept as the bytes the file system gave; these make them readable without
// losing what they are. Well-formed UTF-8 is decoded; every byte that is not part of a well-formed sequence
// shows as "\xNN", and control characters (a newline in a name, say) show as their visible symbols (U+2400
// block), so one name always stays on one line.
QString DisplayFileName(std::string_view bytes);
