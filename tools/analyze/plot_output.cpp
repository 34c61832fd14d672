/*
 * Supplies the title and frequency label for figures and saves a finished figure, turning a failed
 * write into a FatalError.
 */
#include "tools/analyze/plot_output.h"

#include "plot/plot_file.h"

namespace koru::analyze {

void writePlot(const plot::Figure& figure, const CommandContext& context) {
    std::string error;
    // Needs options.plot to be set; the commands test it before drawing.
    if (!plot::writeFigure(figure, *context.options.plot, &error, context.options.plotWidth, context.options.plotHeight)) throw FatalError(error);
}

std::string plotTitle(const CommandContext& context) {
    std::string title = context.input.function.title;
    while (!title.empty() && title.back() == ' ') title.pop_back();
    while (!title.empty() && title.front() == ' ') title.erase(0, 1);
    // A title of blanks alone is empty by now and gives way to the input's label.
    return title.empty() ? context.input.label : title;
}

std::string frequencyAxisLabel(const CommandContext& context) {
    return (context.units.hertz ? "f (" : "w (") + context.units.unit + ")";
}

}  // namespace koru::analyze
