// Start-up access to the parts of a Pc that only runProgram sets: the
// printer destination, the sound log and the backend (for finish()).
// Not for the programs.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/backend.h"
#include "platform/pc.h"

namespace koru {

struct Pc::Extras {
    std::FILE* soundLog = nullptr;  // owned; one line per beep or tone
};

class PcAccess {
public:
    static Backend& backend(Pc& pc) { return *pc.backend_; }
    static void setPrinter(Pc& pc, std::unique_ptr<PrinterPort> printer) { pc.printer_ = std::move(printer); }
    static void setSoundLog(Pc& pc, std::FILE* log) {
        if (pc.extras_->soundLog) std::fclose(pc.extras_->soundLog);
        pc.extras_->soundLog = log;
    }
};

}  // namespace koru
