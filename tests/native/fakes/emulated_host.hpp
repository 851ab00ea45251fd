// An emulated Scilab host for the gateway: the operations the gateway imports
// (variable store, count checks, captured Scierror and printError output),
// the counting heap that can refuse a block, com_, pvApiCtx and the
// registration call of Scilab 6. Host calls are logged in event_log.hpp.
#ifndef SONO_EMULATED_HOST_HPP
#define SONO_EMULATED_HOST_HPP

#include <map>
#include <set>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace emuhost {

// Scilab's integer types (api_stack_int.h's SCI_INT8 ... SCI_UINT64), for
// tests that cannot include Scilab's headers beside the host's.
enum IntegerType : int {
    kInt8 = 1,
    kInt16 = 2,
    kInt32 = 4,
    kInt64 = 8,
    kUint8 = 11,
    kUint16 = 12,
    kUint32 = 14,
    kUint64 = 18,
};

struct Value {
    enum class Kind { Double, String, Int8, Int32, Integer, Boolean, Empty, Struct, Handle };
    Kind kind = Kind::Double;
    int rows = 0;
    int cols = 0;
    std::vector<double> real;
    std::vector<double> imag; // non-empty: complex
    std::vector<int> ints;
    std::vector<std::string> strings;
    int pages = 1; // a third dimension beyond 1: an N-D matrix (rows x cols x pages)
    std::vector<std::pair<std::string, Value>> fields; // a struct's, in order
    int precision = 0; // an Integer's type: SCI_INT8 ... SCI_UINT64; its values are in `real`
    mutable std::vector<unsigned char> integerData; // its elements as the host hands them out

    static Value scalar(double v);
    static Value boolean(bool b);
    static Value complexScalar(double re, double im);
    static Value matrix(int rows, int cols, std::vector<double> columnMajor);
    static Value text(const std::string &s);
    static Value texts(int rows, int cols, std::vector<std::string> columnMajor);
    static Value int8Matrix(int rows, int cols);
    // An integer matrix of Scilab's type `precision` (SCI_INT8 ... SCI_UINT64).
    static Value integers(int precision, int rows, int cols, std::vector<double> columnMajor);
    static Value integer(int precision, double v) { return integers(precision, 1, 1, {v}); }
    static Value complexMatrix(int rows, int cols, std::vector<double> re, std::vector<double> im);
    static Value hypermatrix(int rows, int cols, int pages);
    // A stream handle (an mlist of type sonostream): its number in real[0], its token in strings[0].
    static Value handle(double number, const std::string &token);
    bool isComplex() const { return !imag.empty(); }
    // A struct's field; fails the test when there is none of that name.
    const Value &field(const std::string &name) const;
};

// What Scilab 6 hands a stack-API function as its context: the counts live
// there, not in the host's globals. A null count is what Scilab answers for a
// context that has none.
struct StackContext {
    int inputs = 0;
    int outputs = 0;
    bool hasOutputCount = true;
};

struct Heap {
    int live = 0;                               // blocks allocated and not yet released
    int allocations = 0;                        // every successful MyHeapAlloc
    int refuseNth = 0;                          // refuse the nth MyHeapAlloc from now (1-based), 0: none
    std::string refuseSource;                   // refuse the first MyHeapAlloc tagged with this source
    bool poison = false;                        // fill new blocks with 0xFF bytes (NaN as floats and doubles)
    std::map<const void *, std::string> blocks; // live block -> source tag
    std::vector<std::pair<std::string, int>> allocationSites; // source tag and line of each MyHeapAlloc
};

struct Host {
    std::vector<Value> inputs;
    int inputCount = 0;
    int outputCount = 1;
    std::map<int, Value> created; // position -> created value
    std::map<int, int> assigned;  // output k -> position
    int returnArgumentsCalls = 0;
    std::vector<std::string> errors; // formatted Scierror messages
    std::vector<int> errorNumbers;
    std::string printed;              // printError output
    std::vector<std::string> console; // sciprint output, one entry per call
    int warningMode = 1;              // what getWarningMode answers
    // Failures to inject.
    std::optional<int> failVarAddressAt; // getVarAddressFromPosition for that position
    bool failGetMatrixOfDouble = false;
    bool failGetScalarDouble = false;
    bool failGetSingleString = false; // getAllocatedSingleString
    std::optional<int> failCreateAt;  // any create* at that position
    // Scilab 6 registrations: name -> function.
    std::map<std::string, int (*)(char *, void *)> registered;
    // Modules whose functions Scilab hands their inputs in place, uncopied.
    std::set<std::wstring> referenceModules;
    std::vector<const void *> contextsSeen; // the context of every gateway operation
    // Contexts handed out as Scilab 6 does; an operation given any other
    // non-null context than pvApiCtx aborts the test program.
    std::vector<StackContext *> stackContexts;
    // Scilab's execution-break flag (Ctrl-C): set, or set at the nth check.
    bool executionBreak = false;
    std::optional<int> executionBreakAfterChecks;
    int executionBreakChecks = 0;
};

void reset();
Host &host();
Heap &heap();

// Runs a gateway command as a fresh call of the host: `inputs` given,
// `outputs` asked for, and what the last call left (created and assigned
// outputs, errors, console) cleared first. Returns the command's return value.
int call(int (*command)(char *, int), const std::string &name, std::vector<Value> inputs, int outputs = 1);

// The value that output k was assigned, if any.
const Value *output(int k);

} // namespace emuhost

#endif
