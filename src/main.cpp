// The entry point of every game of the series: enter the executable's folder, let the game the
// executable is built for connect itself to the framework, run.
#include "framework/program.h"
#include "platform/system.h"

int main() {
    platform::EnterExecutableFolder();
    platform::TuneHeap();
    framework::ConnectGame();
    framework::RunProgram();
}
