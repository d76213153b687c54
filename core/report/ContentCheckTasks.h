#pragma once

#include "scan/ContentCheckBatch.h"

#include <vector>

struct ScanIndex;
struct DuplicateGroup;

// The comparisons "Compare Contents" makes for `groups`: each group's original with every other member not
// marked deleted. A group without its original among the members, or without another member, adds none.
// Taken as plain paths on the window thread, so the check itself never reads the index.
std::vector<ContentCheckTask> ContentCheckTasksFor(const ScanIndex& index,
                                                   const std::vector<const DuplicateGroup*>& groups);

// What the content check found for member `position` of `group`, as `cache` holds it now (the original itself
// and members never compared are Unchecked).
ContentState KnownContentState(const ScanIndex& index, const ContentVerdictCache& cache, const DuplicateGroup& group,
                               std::size_t position);
