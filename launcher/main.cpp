// koru: the launcher of the suite.
#include "platform/pc.h"

int main(int argc, char** argv) {
    return koru::runProgram(argc, argv, {"koru", "the KORU launcher"}, [](koru::Pc& pc) {
        pc.display().setMode(0);
    });
}
