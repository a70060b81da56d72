// The post-processing mode on arbitrary bytes: cleaning both files, compiling the benchmark,
// reading the answers against it, the grammar check and the query, all in a private working
// directory. The first byte chooses what the rest is:
//   0 to 3  a solver's output, answering one of the fixed benchmarks below;
//   4       a benchmark, answered by the fixed answers below;
//   5       a solver's output, a zero byte, then the benchmark it answers.
// Any crash, leak, sanitizer report or hang is a finding; reported errors are not.

#include "Clean.h"
#include "FuzzSupport.h"
#include "PelorinParserException.h"
#include "ProcessState.h"
#include "SygusGrmrChecker.h"
#include "WorkFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

namespace {

using namespace PelorinParser;

// Grammars with every kind of grammar term, over the theories the competition uses.
const char* const kBenchmarks[] = {
    // Integers: alternatives, a grammar let, constants and variables of any kind.
    "(set-logic LIA)\n"
    "(synth-fun f ((x Int) (y Int)) Int\n"
    "  ((Start Int (x y 0 1 (+ Start Start) (- Start Start) (ite StartBool Start Start)\n"
    "               (let ((z Int Start)) (+ z Start)) (Constant Int) (Variable Int)))\n"
    "   (StartBool Bool ((<= Start Start) (= Start Start) (and StartBool StartBool) (not StartBool)\n"
    "                    (InputVariable Bool) (LocalVariable Bool)))))\n"
    "(declare-var a Int)\n"
    "(declare-var b Int)\n"
    "(constraint (>= (f a b) a))\n"
    "(constraint (>= (f a b) b))\n"
    "(check-synth)\n",
    // Bit-vectors: literals in both bases, a constraint over a declared variable.
    "(set-logic BV)\n"
    "(synth-fun f ((x (BitVec 8))) (BitVec 8)\n"
    "  ((Start (BitVec 8) (x #x00 #b00000001 #xFF (bvadd Start Start) (bvand Start Start) (bvnot Start)\n"
    "                      (bvshl Start Start) (ite StartBool Start Start) (Constant (BitVec 8))))\n"
    "   (StartBool Bool ((bvule Start Start) (= Start Start)))))\n"
    "(declare-var a (BitVec 8))\n"
    "(constraint (= (f #x01) #x02))\n"
    "(constraint (bvule a (f a)))\n"
    "(check-synth)\n",
    // Strings: two functions, one without a grammar, examples only.
    "(set-logic SLIA)\n"
    "(synth-fun g ((s String) (n Int)) String\n"
    "  ((Start String (s \"a\" \"\" (str.++ Start Start) (str.at Start I) (str.substr Start I I)))\n"
    "   (I Int (n 0 1 (+ I I) (str.len Start) (str.indexof Start Start I)))))\n"
    "(synth-fun h ((b Bool)) Bool)\n"
    "(constraint (= (g \"ab\" 1) \"b\"))\n"
    "(constraint (= (h true) false))\n"
    "(check-synth)\n",
    // An invariant, compiled to a function to synthesise with three constraints.
    "(set-logic LIA)\n"
    "(synth-inv inv ((x Int) (y Int)))\n"
    "(declare-primed-var x Int)\n"
    "(declare-primed-var y Int)\n"
    "(define-fun pre ((x Int) (y Int)) Bool (and (= x 0) (= y 0)))\n"
    "(define-fun trans ((x Int) (y Int) (x! Int) (y! Int)) Bool (and (= x! (+ x 1)) (= y! (+ y x))))\n"
    "(define-fun post ((x Int) (y Int)) Bool (>= y 0))\n"
    "(inv-constraint inv pre trans post)\n"
    "(check-synth)\n",
};
constexpr size_t kNumBenchmarks = sizeof(kBenchmarks) / sizeof(kBenchmarks[0]);
constexpr uint8_t kFuzzedBenchmark = kNumBenchmarks;
constexpr uint8_t kFuzzedPair = kNumBenchmarks + 1;

// Answers under the names and sorts that most benchmarks use, as the cluster captures them.
const char* const kAnswers =
    "0.01/0.02\t(define-fun f ((x Int)) Int (+ x 1))\n"
    "0.01/0.02\t(define-fun f ((x Int) (y Int)) Int (ite (<= x y) y x))\n"
    "0.01/0.02\t(define-fun f ((s String)) String (str.++ s \"a\"))\n"
    "0.01/0.02\t(define-fun f ((x (BitVec 64))) (BitVec 64) (bvadd x #x0000000000000001))\n"
    "0.01/0.02\t(define-fun inv ((x Int)) Bool (>= x 0))\n"
    "0.01/0.02\t(define-fun max2 ((x Int) (y Int)) Int (let ((m Int (ite (<= x y) y x))) m))\n";

const char* const kSolverOutput = "solver.out";
const char* const kBenchmark = "benchmark.sl";

void WriteInputs(uint8_t mode, const uint8_t* data, size_t size) {
    if (mode < kNumBenchmarks) {
        PelorinFuzz::WriteFile(kSolverOutput, data, size);
        PelorinFuzz::WriteFile(kBenchmark, kBenchmarks[mode]);
    } else if (mode == kFuzzedBenchmark) {
        PelorinFuzz::WriteFile(kSolverOutput, kAnswers);
        PelorinFuzz::WriteFile(kBenchmark, data, size);
    } else {
        const void* zero = std::memchr(data, 0, size);
        const size_t answerSize = zero ? static_cast<const uint8_t*>(zero) - data : size;
        PelorinFuzz::WriteFile(kSolverOutput, data, answerSize);
        const size_t rest = zero ? answerSize + 1 : size;
        PelorinFuzz::WriteFile(kBenchmark, data + rest, size - rest);
    }
}

} // namespace

std::string WorkDirectory;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    PelorinFuzz::SilenceStandardStreams();
    PelorinFuzz::KeepArtifactsInStartDirectory(argc, argv);
    WorkDirectory = PelorinFuzz::MakePrivateDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The work files have fixed names in the current directory.
    const PelorinFuzz::WorkingDirectory work(WorkDirectory);
    WriteInputs(data[0] % (kFuzzedPair + 1), data + 1, size - 1);
    try {
        // As main runs post-processing.
        clean(kSolverOutput, kCleanedSolverOutput);
        clean(kBenchmark, kCleanedBenchmark);
        SygusGrmrChecker();
    } catch (const std::exception&) {
        // A file that cannot be opened: reported by main.
    } catch (const ProcessExit&) {
        // A syntax error or scanner failure, already reported.
    }
    // The process would end here; the next input must find what a new process finds.
    ResetProcessState();
    return 0;
}
