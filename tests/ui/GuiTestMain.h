#pragma once

#include <QTemporaryDir>
#include <QTest>

// The main() of a GUI test that needs an application of its own type (App): never the user's own settings, and
// no display needed, also when the test is run by hand outside CTest.
template <typename App, typename Test>
int RunGuiTest(int& argc, char** argv)
{
    QTemporaryDir configHome;
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
