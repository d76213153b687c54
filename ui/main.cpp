/*
 * Prepares the platform from the arguments before the application object exists, then returns the
 * application's Run result as the exit code.
 */
#include "frame/CFerrulo_App.h"
#include "frame/WindowSnapshot.h"

int main(int argc, char** argv)
{
    PrepareSnapshotPlatform(argc, argv);
    PrepareTextOnlyPlatform(argc, argv);
    CFerrulo_App app(argc, argv);
    return app.Run();
}
