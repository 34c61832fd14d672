// koru-design: from filter requirements to a circuit of standard parts.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/design/design_run.h"

int main(int argc, char** argv) {
    return koru::design::runDesign(std::vector<std::string>(argv + 1, argv + argc), stdout);
}
