// What dualfn keeps from a computation and what Exit writes.
#include <gtest/gtest.h>

#include "complement/dualfn_state.h"

namespace koru {
namespace {

// Coefficients run from the lowest power up, so {1, 1} is s + 1. With a = {0.5} and b = {1, 1} the
// three degrees come out as 0, 1 and 1, with no zeros and one pole at -1. Neither vector may be
// empty: size() - 1 is unsigned and would wrap.
DualfnState stateFor(std::vector<double> a, std::vector<double> b) {
    DualfnState s;
    NetworkFunction& nf = s.session.model;
    nf.title = "T";
    nf.sourceFile = "F.??C";
    nf.numerator = a;
    nf.denominator = b;
    nf.params[BlockEntry::NumeratorDegree] = float(a.size() - 1);
    nf.params[BlockEntry::DenominatorDegree] = float(b.size() - 1);
    nf.params[BlockEntry::FunctionDegree] = float(std::max(a.size(), b.size()) - 1);
    nf.zeros.assign(a.size() - 1, Root{});
    nf.poles.assign(b.size() - 1, Root{-1, 0});
    // One element goes in so that the saved model can be seen to drop it.
    nf.elements.resize(1);
    nf.elementCount = 1;
    return s;
}

ComplementComputation compute(const DualfnState& s, FunctionType type) {
    return solveComplement(complementInput(s.session.model), type, Accuracy{});
}

TEST(DualfnState, NothingToSaveBeforeAResult) {
    const DualfnState s = stateFor({0.5}, {1, 1});
    EXPECT_FALSE(modelToSave(s).has_value());
}

TEST(DualfnState, SavedModelCarriesTheComplementAndItsZeros) {
    DualfnState s = stateFor({0.5}, {1, 1});
    keepResult(s, FunctionType::highPass, compute(s, FunctionType::highPass));
    ASSERT_EQ(s.functionType, FunctionType::highPass);
    const std::optional<NetworkFunction> m = modelToSave(s);
    ASSERT_TRUE(m.has_value());
    EXPECT_TRUE(m->elements.empty());
    EXPECT_EQ(m->params[BlockEntry::ComplementWritten], 1);
    EXPECT_EQ(m->params[BlockEntry::NumeratorDegree], 1);
    // With N = 0.5 and D = s + 1, D(s)D(-s) - N(s)N(-s) = 1 - s^2 - 0.25 = 0.75 - s^2. Its zeros
    // are +-0.8660254; the positive one gives s - 0.8660254, stored lowest power first.
    EXPECT_EQ(m->numerator, (std::vector<double>{-0.8660254037844387, 1}));
    EXPECT_EQ(m->zeros, (std::vector<Root>{{0.8660254037844387, 0}}));
    EXPECT_EQ(m->poles, s.session.model.poles);
    // The function in memory stays as read.
    EXPECT_EQ(s.session.model.numerator, std::vector<double>{0.5});
}

TEST(DualfnState, AFailedSearchKeepsTheResultBeforeIt) {
    DualfnState s = stateFor({0.5}, {1, 1});
    keepResult(s, FunctionType::highPass, compute(s, FunctionType::highPass));
    ComplementComputation failed;
    failed.search = {RootSearchStatus::quarteringLimit, 3};
    // The type differs from the kept one, so a type overwritten before the failure check would
    // show up below.
    keepResult(s, FunctionType::lowPass, failed);
    EXPECT_EQ(s.functionType, FunctionType::highPass);
    EXPECT_EQ(modelToSave(s)->numerator, (std::vector<double>{-0.8660254037844387, 1}));
}

TEST(DualfnState, ANumeratorBeyondDoublePrecisionIsNotKept) {
    // N = 1E+300, D = 1E-300 (s + 1): the difference polynomial overflows.
    DualfnState s = stateFor({0.5}, {1, 1});
    keepResult(s, FunctionType::highPass, compute(s, FunctionType::highPass));
    // N squared would be 1E+600, far above the double limit of about 1.8E+308. The root search
    // still reports no failure, so keepResult itself has to turn the result down.
    DualfnState huge = stateFor({1e300}, {1e-300, 1e-300});
    const ComplementComputation r = compute(huge, FunctionType::highPass);
    ASSERT_FALSE(r.search.failed());
    // An earlier result is copied in by hand, so that there is something to lose.
    huge.functionType = s.functionType;
    huge.numerator = s.numerator;
    huge.numeratorZeros = s.numeratorZeros;
    EXPECT_FALSE(keepResult(huge, FunctionType::lowPass, r));
    EXPECT_EQ(huge.functionType, FunctionType::highPass);
    EXPECT_EQ(modelToSave(huge)->numerator, (std::vector<double>{-0.8660254037844387, 1}));
}

}  // namespace
}  // namespace koru
