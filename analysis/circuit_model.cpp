/*
 * Builds the model that the double-precision analyses share and supplies a parallel loop for them.
 * makeCircuitModel numbers the nodes first, resolves the elements against that numbering and reads
 * the values back from the resolved circuit. The later calls rely on the same table and circuit,
 * so a solution must be used with the model it was solved from.
 */
#include "analysis/circuit_model.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "circuit/element_kind.h"

namespace koru {

CircuitModel makeCircuitModel(const NetworkFunction& function, MnaSystem system,
                              std::span<const double> values) {
    CircuitModel model;
    model.function = function;
    model.system = std::move(system);
    buildNodeIndex(function, model.table);
    model.circuit = resolveCircuit(function, model.table, values);
    model.values = elementValues(model.circuit);
    model.factor = function.params[BlockEntry::SensitivityFactor];
    return model;
}

std::vector<int> differentiableElements(const CircuitModel& model) {
    std::vector<int> elements;
    for (size_t i = 0; i < model.circuit.elements.size(); ++i) {
        if (model.circuit.elements[i].differentiable) {
            elements.push_back(static_cast<int>(i) + 1);
        }
    }
    return elements;
}

std::optional<AdjointSolutionDouble> solveModel(const CircuitModel& model, std::complex<double> s) {
    return solveAdjointDouble(model.system, model.table.outputIndexPlus, model.table.outputIndexMinus, s);
}

std::optional<std::complex<double>> elementDerivative(const CircuitModel& model,
                                                      const AdjointSolutionDouble& solution, int element) {
    return valueDerivative(model.circuit, solution, element);
}

int workerCount(int count, int threads) {
    if (threads <= 0) {
        // hardware_concurrency may return 0 when the count is unknown; the max turns that into one
        // worker.
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    return std::max(1, std::min(threads, count));
}

void forEachIndexInParallel(int count, int workers, const std::function<void(int, int)>& body) {
    workers = std::max(1, std::min(workers, count));
    if (workers <= 1) {
        for (int i = 0; i < count; ++i) {
            body(i, 0);
        }
        return;
    }
    std::atomic<int> next{0};
    auto worker = [&](int id) {
        // fetch_add gives each index to one worker only, and a quick worker simply takes more of
        // them.
        for (int i; (i = next.fetch_add(1)) < count;) {
            body(i, id);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < workers; ++t) {
        pool.emplace_back(worker, t);
    }
    // The calling thread is worker 0, so workers - 1 threads are started. The joins must come
    // before the return because the workers hold `next` and `body` by reference.
    worker(0);
    for (std::thread& t : pool) {
        t.join();
    }
}

}  // namespace koru
