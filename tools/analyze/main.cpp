// koru-analyze: the analyses of KORU as a batch command (CSV or JSON).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/analyze/analyze_run.h"

int main(int argc, char** argv) {
    return koru::analyze::runAnalyze(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
