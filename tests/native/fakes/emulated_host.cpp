/*
 * Answers the gateway's Scilab calls from plain in-memory state, so that gateway commands run
 * without Scilab. A test fills the host through emuhost::call; the command asks for a variable's
 * address, gets a pointer to a slot holding the input position, and the type tests and readers
 * look that position up again in the inputs. Created values are stored by position, and a separate
 * map ties output numbers to positions, which emuhost::output follows to give a test its result.
 * Host and heap state are two shared statics that last until emuhost::reset, while call clears
 * just what belongs to the previous command. Errors, console text and heap traffic are recorded
 * there too, and failures are injected by setting fields before the call.
 */
#include "emulated_host.hpp"

#include "event_log.hpp"

extern "C" {
#include "api_scilab.h"
#include "BOOL.h"
#include "c_gateway_prototype.h"
#include "addfunction.h"
#include "Scierror.h"
#include "configvariable_interface.h"
#include "freeArrayOfString.h"
#include "sci_gateway.h"
}
#include "sonohost.h"
#include "stream_handle.hpp"
#include "struct_output.hpp"

extern "C" {
#include "configvariable_interface.h"
#include "sciprint.h"
}

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <cwchar>

namespace emuhost {

// Tests that see just the header use its own copies of these codes, so a mismatch has to stop the
// build here; at run time it would show as an integer of the wrong type.
static_assert(kInt8 == SCI_INT8 && kInt16 == SCI_INT16 && kInt32 == SCI_INT32 && kInt64 == SCI_INT64 &&
                  kUint8 == SCI_UINT8 && kUint16 == SCI_UINT16 && kUint32 == SCI_UINT32 &&
                  kUint64 == SCI_UINT64,
              "the integer types are Scilab's");

Value Value::scalar(double v) { return matrix(1, 1, {v}); }

// A boolean lives in `ints`, and getScalarBoolean insists on exactly one element there.
Value Value::boolean(bool b)
{
    Value value;
    value.kind = Kind::Boolean;
    value.rows = 1;
    value.cols = 1;
    value.ints = {b ? 1 : 0};
    return value;
}

// A non-empty `imag` is what marks a value as complex, so an imaginary part of 0 still gives a
// complex scalar.
Value Value::complexScalar(double re, double im)
{
    Value value = scalar(re);
    value.imag = {im};
    return value;
}

// The dimensions are stored beside the values and not checked against them, so the caller must
// pass rows * cols elements. Columns come first: 2 x 2 with {1, 2, 3, 4} has 1 and 2 in its first
// column.
Value Value::matrix(int rows, int cols, std::vector<double> columnMajor)
{
    Value value;
    value.kind = Kind::Double;
    value.rows = rows;
    value.cols = cols;
    value.real = std::move(columnMajor);
    return value;
}

Value Value::complexMatrix(int rows, int cols, std::vector<double> re, std::vector<double> im)
{
    Value value = matrix(rows, cols, std::move(re));
    value.imag = std::move(im);
    return value;
}

// Scilab 6 reports the first two dimensions as rows and columns and gives the
// values of all pages.
Value Value::hypermatrix(int rows, int cols, int pages)
{
    // Each factor is widened before multiplying, so the product is not formed in int. For 2 x 3 x
    // 2 the value holds 12 elements while rows and cols still say 2 and 3.
    const auto count =
        static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) * static_cast<std::size_t>(pages);
    Value value = matrix(rows, cols, std::vector<double>(count, 0.25));
    value.pages = pages;
    return value;
}

// Shares the `real` and `strings` members with the matrix kinds; the kind is what tells readHandle
// that they are a number and a token.
Value Value::handle(double number, const std::string &token)
{
    Value v;
    v.kind = Kind::Handle;
    v.rows = 1;
    v.cols = 1;
    v.real = {number};
    v.strings = {token};
    return v;
}

Value Value::text(const std::string &s)
{
    Value value;
    value.kind = Kind::String;
    value.rows = 1;
    value.cols = 1;
    value.strings = {s};
    return value;
}

Value Value::texts(int rows, int cols, std::vector<std::string> columnMajor)
{
    Value value;
    value.kind = Kind::String;
    value.rows = rows;
    value.cols = cols;
    value.strings = std::move(columnMajor);
    return value;
}

Value Value::int8Matrix(int rows, int cols)
{
    Value value;
    value.kind = Kind::Int8;
    value.rows = rows;
    value.cols = cols;
    value.ints.assign(static_cast<std::size_t>(rows * cols), 1);
    return value;
}

// The elements stay doubles in `real`, unlike int8Matrix and createMatrixOfInteger32, which use
// `ints`; integerMatrix picks its source by kind for this reason.
Value Value::integers(int precision, int rows, int cols, std::vector<double> columnMajor)
{
    Value value = matrix(rows, cols, std::move(columnMajor));
    value.kind = Kind::Integer;
    value.precision = precision;
    return value;
}

// Searches in field order and returns the first match, as a reference into this value, which must
// therefore outlive it. A missing name ends the whole test program, since there is no value to
// refer to.
const Value &Value::field(const std::string &name) const
{
    for (const auto &entry : fields) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    std::fprintf(stderr, "the struct has no field %s\n", name.c_str());
    std::abort();
}

namespace {
// A function-local static is built on first use, so code that runs during static initialisation
// can already reach it.
Host &hostState()
{
    static Host h;
    return h;
}
Heap &heapState()
{
    static Heap h;
    return h;
}

// Handles are addresses of these slots; the slot holds the input position.
int handleSlots[32];

// Turns an address back into an input. Positions count from 1, so slot value 1 means inputs[0]; 0
// or a position past the last input gives null, which the type tests turn into a plain no.
const Value *valueAt(const int *address)
{
    const int position = *address;
    auto &inputs = hostState().inputs;
    if (position < 1 || static_cast<std::size_t>(position) > inputs.size()) {
        return nullptr;
    }
    return &inputs[static_cast<std::size_t>(position - 1)];
}

// Value-initialisation leaves iErr at 0, which callers read as success.
SciErr ok()
{
    SciErr err{};
    return err;
}

// The message pointer is stored, not copied, so the text must outlive the returned error; string
// literals do. The count of 1 makes printError print exactly this one message.
SciErr failure(const char *message)
{
    SciErr err{};
    err.iErr = 999;
    err.iMsgCount = 1;
    err.pstMsg[0] = const_cast<char *>(message);
    return err;
}

// The context of a Scilab 6 call, or null for the classic host, whose counts
// are its globals. Every operation notes the context it was given.
StackContext *contextOf(void *ctx)
{
    auto &h = hostState();
    // Noted before the check below, so that a test can examine which contexts the gateway passed,
    // in call order. Operations that call one another note the same context more than once.
    h.contextsSeen.push_back(ctx);
    for (StackContext *known : h.stackContexts) {
        if (known == ctx) {
            return known;
        }
    }
    // Null and pvApiCtx both stand for the classic host and fall through to the null result.
    // Another pointer must have been listed in stackContexts beforehand, or the program stops.
    if (ctx != nullptr && ctx != static_cast<void *>(pvApiCtx)) {
        std::fprintf(stderr, "emulated host: an operation was given a context the host never handed out\n");
        std::abort();
    }
    return nullptr;
}

bool createRefused(int position) { return hostState().failCreateAt && *hostState().failCreateAt == position; }
} // namespace

// Forgets the heap's records without releasing the blocks. A block allocated before a reset must
// not be freed after it: MyHeapFree would no longer find it and would abort.
void reset()
{
    hostState() = Host{};
    heapState() = Heap{};
    com_ = ComRecord{};
    pvApiCtx = nullptr;
}

Host &host() { return hostState(); }

// Injected failures, the break flag, registrations, printError text, noted contexts and heap
// counts survive from call to call; they change back with reset. Pointers obtained from output()
// end here, because the created values are cleared.
int call(int (*command)(char *, int), const std::string &name, std::vector<Value> inputs, int outputs)
{
    Host &h = hostState();
    h.inputs = std::move(inputs);
    h.inputCount = static_cast<int>(h.inputs.size());
    h.outputCount = outputs;
    h.created.clear();
    h.assigned.clear();
    h.returnArgumentsCalls = 0;
    h.errors.clear();
    h.errorNumbers.clear();
    h.console.clear();
    // The command takes a writable char pointer, so it gets a local copy of the name that lives
    // until it returns.
    std::string text = name;
    return command(text.data(), static_cast<int>(text.size()));
}
Heap &heap() { return heapState(); }

// Two lookups: output number to position, then position to value. If output 1 was assigned
// position 3, this returns the value created at 3. Null means that the output was not assigned or
// that nothing was created at its position.
const Value *output(int k)
{
    auto slot = hostState().assigned.find(k);
    if (slot == hostState().assigned.end()) {
        return nullptr;
    }
    auto value = hostState().created.find(slot->second);
    return value == hostState().created.end() ? nullptr : &value->second;
}

} // namespace emuhost

using emuhost::failure;
using emuhost::heapState;
using emuhost::hostState;
using emuhost::ok;
using emuhost::Value;

// ---- libsonohost's operations, as a counting heap ---------------------------

ComRecord com_;
// Compared by address in contextOf and not dereferenced here, so a test may point it at whatever
// suits it.
StrCtx *pvApiCtx = nullptr;

void *MyHeapAlloc(size_t size, const char *file, int line)
{
    auto &heap = heapState();
    testlog::record(std::string("MyHeapAlloc ") + file);
    // Recorded ahead of the refusal tests, so refused requests are listed as well; `allocations`
    // leaves those out.
    heap.allocationSites.emplace_back(file, line);
    bool refuse = false;
    // Counts down once per request and stops at 0, so it fires once. With refuseNth at 3, two
    // requests pass, the third is refused and later ones pass again.
    if (heap.refuseNth > 0 && --heap.refuseNth == 0) {
        refuse = true;
    }
    // Cleared when it matches, so the next request with the same tag succeeds. The tag is compared
    // by content, not by pointer.
    if (!heap.refuseSource.empty() && heap.refuseSource == file) {
        heap.refuseSource.clear();
        refuse = true;
    }
    if (refuse) {
        testlog::record(std::string("MyHeapAlloc refused ") + file);
        return nullptr;
    }
    // malloc(0) may return null, which the gateway would take for a refusal, so a request for no
    // bytes gets one.
    void *block = std::malloc(size == 0 ? 1 : size);
    if (heap.poison && block != nullptr) {
        std::memset(block, 0xFF, size == 0 ? 1 : size);
    }
    ++heap.live;
    ++heap.allocations;
    heap.blocks[block] = file;
    return block;
}

void MyHeapFree(void *block, const char *file, int /*line*/)
{
    // Logged before the null test, so that releasing null shows in the event log although it
    // changes no count.
    testlog::record(std::string("MyHeapFree ") + file);
    if (block == nullptr) {
        return;
    }
    auto &heap = heapState();
    // erase reports 0 for a block released twice or obtained elsewhere, and stopping here comes
    // before the real free could corrupt memory. The tag given to the free need not match the one
    // from the allocation.
    if (heap.blocks.erase(block) == 0) {
        std::fprintf(stderr, "MyHeapFree of a block not from the counting heap\n");
        std::abort();
    }
    --heap.live;
    std::free(block);
}

char *strdup_windows(const char *text)
{
    // The terminator is counted: "abc" asks for 4 bytes. The text must not be null.
    const size_t length = std::strlen(text) + 1;
    // Going through the counting heap lets a test refuse the copy with refuseSource
    // "strdup_windows"; the result is then null.
    auto *copy = static_cast<char *>(MyHeapAlloc(length, "strdup_windows", __LINE__));
    if (copy != nullptr) {
        std::memcpy(copy, text, length);
    }
    return copy;
}

// ---- Scilab's gateway interface --------------------------------------------

extern "C" {

// Returns the address of the stored count, not a copy, so it follows later changes to the host or
// to the context.
int *getNbInputArgument(void *ctx)
{
    emuhost::StackContext *context = emuhost::contextOf(ctx);
    return context != nullptr ? &context->inputs : &hostState().inputCount;
}

int *getNbOutputArgument(void *ctx)
{
    emuhost::StackContext *context = emuhost::contextOf(ctx);
    if (context == nullptr) {
        return &hostState().outputCount;
    }
    // Null here makes checkOutputArgument refuse, whatever range it was given.
    return context->hasOutputCount ? &context->outputs : nullptr;
}

// Both bounds are allowed values: with min 1 and max 2, a count of 2 passes and 3 is refused. A
// refusal records its message as Scierror would and returns 0.
static int checkCount(const char *what, const int *count, int min, int max)
{
    if (count == nullptr || *count < min || *count > max) {
        testlog::record(std::string(what) + " refused");
        hostState().errors.push_back(std::string("wrong number of ") + what);
        // The first letter of the label chooses the number: 'i' of "input arguments" gives 77,
        // otherwise 78. Changing the labels would change the numbers.
        hostState().errorNumbers.push_back(what[0] == 'i' ? 77 : 78);
        return 0;
    }
    return 1;
}

int checkInputArgument(void *ctx, int min, int max)
{
    return checkCount("input arguments", getNbInputArgument(ctx), min, max);
}

int checkOutputArgument(void *ctx, int min, int max)
{
    return checkCount("output arguments", getNbOutputArgument(ctx), min, max);
}

SciErr getVarAddressFromPosition(void *ctx, int position, int **address)
{
    emuhost::contextOf(ctx);
    testlog::record("getVarAddressFromPosition " + std::to_string(position));
    if (hostState().failVarAddressAt && *hostState().failVarAddressAt == position) {
        return failure("emulated host: cannot reach the variable");
    }
    // The slot is rewritten on each request, so the same position gives the same address. A
    // position without an input still gets one; the later lookup through it then finds nothing.
    emuhost::handleSlots[position] = position;
    *address = &emuhost::handleSlots[position];
    return ok();
}

int isDoubleType(void *ctx, int *address)
{
    emuhost::contextOf(ctx);
    const Value *v = emuhost::valueAt(address);
    return v != nullptr && v->kind == Value::Kind::Double;
}

int isScalar(void *ctx, int *address)
{
    emuhost::contextOf(ctx);
    const Value *v = emuhost::valueAt(address);
    // Pages are not looked at, so a 1 x 1 x N value counts as scalar here; isHypermatType tells
    // the two apart.
    return v != nullptr && v->rows == 1 && v->cols == 1;
}

int isVarComplex(void *ctx, int *address)
{
    emuhost::contextOf(ctx);
    const Value *v = emuhost::valueAt(address);
    return v != nullptr && v->isComplex();
}

// Works from the position directly, without an address. Kinds without a case, such as Struct,
// Handle and Empty, answer 0, the same as a position out of range.
int getInputArgumentType(void *ctx, int position)
{
    emuhost::contextOf(ctx);
    const auto &inputs = hostState().inputs;
    if (position < 1 || position > static_cast<int>(inputs.size())) {
        return 0;
    }
    switch (inputs[static_cast<std::size_t>(position - 1)].kind) {
    case Value::Kind::Double:
        return sci_matrix;
    case Value::Kind::String:
        return sci_strings;
    case Value::Kind::Boolean:
        return sci_boolean;
    case Value::Kind::Int8:
    case Value::Kind::Int32:
    case Value::Kind::Integer:
        return sci_ints;
    default:
        return 0;
    }
}

int isIntegerType(void *ctx, int *address)
{
    emuhost::contextOf(ctx);
    const Value *v = emuhost::valueAt(address);
    return v != nullptr &&
           (v->kind == Value::Kind::Int8 || v->kind == Value::Kind::Int32 || v->kind == Value::Kind::Integer);
}

// Int8 and Int32 values have a type fixed by their kind; an Integer carries its own code in
// `precision`.
SciErr getMatrixOfIntegerPrecision(void *ctx, int *address, int *precision)
{
    emuhost::contextOf(ctx);
    const Value *v = emuhost::valueAt(address);
    if (v == nullptr || isIntegerType(ctx, address) == 0) {
        return failure("emulated host: not an integer");
    }
    *precision = v->kind == Value::Kind::Int8    ? SCI_INT8
                 : v->kind == Value::Kind::Int32 ? SCI_INT32
                                                 : v->precision;
    return ok();
}

} // extern "C"

namespace {

// The elements of an integer value as the host stores those of `precision`,
// kept in the value for as long as it lives.
template <typename Element>
SciErr integerMatrix(void *ctx, int *address, int precision, int *rows, int *cols, Element **data)
{
    int actual = 0;
    SciErr status = getMatrixOfIntegerPrecision(ctx, address, &actual);
    if (status.iErr != 0) {
        return status;
    }
    // The reader must match the stored type exactly, as nothing is converted between integer
    // widths. Reading an SCI_INT16 value with getMatrixOfInteger32 is an error, even though each
    // element would fit.
    if (actual != precision) {
        return failure("emulated host: an integer of another type");
    }
    const Value *v = emuhost::valueAt(address);
    // For kind Integer the copy from `real` is already right; Int8 and Int32 values keep theirs in
    // `ints` and replace it.
    std::vector<double> values = v->real;
    if (v->kind != Value::Kind::Integer) {
        values.assign(v->ints.begin(), v->ints.end());
    }
    // The buffer belongs to the input, so the pointer handed out lasts past this call. Reading the
    // same value again refills the buffer, so an earlier pointer should not be kept across a
    // second read. Three elements of 2 bytes need 6 bytes.
    v->integerData.assign(values.size() * sizeof(Element), 0);
    auto *elements = reinterpret_cast<Element *>(v->integerData.data());
    for (std::size_t i = 0; i < values.size(); ++i) {
        elements[i] = static_cast<Element>(values[i]);
    }
    *rows = v->rows;
    *cols = v->cols;
    *data = elements;
    return ok();
}

} // namespace

extern "C" {

SciErr getMatrixOfInteger8(void *ctx, int *address, int *rows, int *cols, char **data)
{
    return integerMatrix(ctx, address, SCI_INT8, rows, cols, data);
}
SciErr getMatrixOfUnsignedInteger8(void *ctx, int *address, int *rows, int *cols, unsigned char **data)
{
    return integerMatrix(ctx, address, SCI_UINT8, rows, cols, data);
}
SciErr getMatrixOfInteger16(void *ctx, int *address, int *rows, int *cols, short **data)
{
    return integerMatrix(ctx, address, SCI_INT16, rows, cols, data);
}
SciErr getMatrixOfUnsignedInteger16(void *ctx, int *address, int *rows, int *cols, unsigned short **data)
{
    return integerMatrix(ctx, address, SCI_UINT16, rows, cols, data);
}
SciErr getMatrixOfInteger32(void *ctx, int *address, int *rows, int *cols, int **data)
{
    return integerMatrix(ctx, address, SCI_INT32, rows, cols, data);
}
SciErr getMatrixOfUnsignedInteger32(void *ctx, int *address, int *rows, int *cols, unsigned int **data)
{
    return integerMatrix(ctx, address, SCI_UINT32, rows, cols, data);
}
SciErr getMatrixOfInteger64(void *ctx, int *address, int *rows, int *cols, long long **data)
{
    return integerMatrix(ctx, address, SCI_INT64, rows, cols, data);
}
SciErr getMatrixOfUnsignedInteger64(void *ctx, int *address, int *rows, int *cols, unsigned long long **data)
{
    return integerMatrix(ctx, address, SCI_UINT64, rows, cols, data);
}

int isBooleanType(void *ctx, int *address)
{
    emuhost::contextOf(ctx);
    const Value *v = emuhost::valueAt(address);
    return v != nullptr && v->kind == Value::Kind::Boolean;
}

// Returns 0 for success and 1 for failure, the reverse of the sense of the type tests above.
int getScalarBoolean(void *ctx, int *address, int *value)
{
    emuhost::contextOf(ctx);
    const Value *v = emuhost::valueAt(address);
    if (v == nullptr || v->kind != Value::Kind::Boolean || v->ints.size() != 1) {
        return 1;
    }
    *value = v->ints[0];
    return 0;
}

int isStringType(void *ctx, int *address)
{
    emuhost::contextOf(ctx);
    const Value *v = emuhost::valueAt(address);
    return v != nullptr && v->kind == Value::Kind::String;
}

// Scilab's copy comes from its own allocator; here from the counting heap, so
// that a copy never released shows as a leak.
int getAllocatedSingleString(void *ctx, int *address, char **text)
{
    emuhost::contextOf(ctx);
    testlog::record("getAllocatedSingleString");
    const Value *v = emuhost::valueAt(address);
    // As Scilab: any 1 x 1 text, a 1 x 1 x N one too, gives its first string.
    if (hostState().failGetSingleString || v == nullptr || v->rows != 1 || v->cols != 1 ||
        v->strings.empty()) {
        return 1;
    }
    *text = strdup_windows(v->strings[0].c_str());
    // When the counting heap refuses the copy, the caller sees a failure and a null text, so there
    // is nothing to release.
    return *text == nullptr ? 1 : 0;
}

void freeAllocatedSingleString(char *text)
{
    testlog::record("freeAllocatedSingleString");
    // Uses the tag of the copy's allocation, so both events carry the same name in the log.
    MyHeapFree(text, "strdup_windows", __LINE__);
}

int getScalarDouble(void *ctx, int *address, double *value)
{
    emuhost::contextOf(ctx);
    if (hostState().failGetScalarDouble) {
        return 1;
    }
    const Value *v = emuhost::valueAt(address);
    // Tests how many reals are stored, not the kind or the dimensions. A 1 x 1 x 2 value passes
    // isScalar but fails here, since it holds two elements.
    if (v == nullptr || v->real.size() != 1) {
        return 1;
    }
    *value = v->real[0];
    return 0;
}

SciErr getMatrixOfDouble(void *ctx, int *address, int *rows, int *cols, double **values)
{
    emuhost::contextOf(ctx);
    if (hostState().failGetMatrixOfDouble) {
        return failure("emulated host: cannot read the matrix");
    }
    // The caller gets a pointer into the input itself, as double *, so writing through it changes
    // the host's value. An empty matrix gives a null pointer with its dimensions still set.
    Value *v = const_cast<Value *>(emuhost::valueAt(address));
    *rows = v->rows;
    *cols = v->cols;
    *values = v->real.empty() ? nullptr : v->real.data();
    return ok();
}

int createScalarDouble(void *ctx, int position, double value)
{
    emuhost::contextOf(ctx);
    testlog::record("createScalarDouble " + std::to_string(position));
    if (emuhost::createRefused(position)) {
        return 1;
    }
    // Creating at a position that already holds a value replaces it.
    hostState().created[position] = Value::scalar(value);
    return 0;
}

int createScalarBoolean(void *ctx, int position, int value)
{
    emuhost::contextOf(ctx);
    testlog::record("createScalarBoolean " + std::to_string(position));
    if (emuhost::createRefused(position)) {
        return 1;
    }
    Value v;
    v.kind = Value::Kind::Boolean;
    v.rows = 1;
    v.cols = 1;
    v.ints = {value};
    hostState().created[position] = v;
    return 0;
}

int createSingleString(void *ctx, int position, const char *text)
{
    emuhost::contextOf(ctx);
    testlog::record("createSingleString " + std::to_string(position));
    if (emuhost::createRefused(position)) {
        return 1;
    }
    hostState().created[position] = Value::text(text);
    return 0;
}

SciErr createMatrixOfDouble(void *ctx, int position, int rows, int cols, const double *values)
{
    emuhost::contextOf(ctx);
    testlog::record("createMatrixOfDouble " + std::to_string(position));
    if (emuhost::createRefused(position)) {
        return failure("emulated host: no room for the matrix");
    }
    const auto n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    // The elements are copied, so the gateway may release its array as soon as this returns.
    hostState().created[position] = Value::matrix(rows, cols, std::vector<double>(values, values + n));
    return ok();
}

SciErr allocMatrixOfDouble(void *ctx, int position, int rows, int cols, double **values)
{
    emuhost::contextOf(ctx);
    testlog::record("allocMatrixOfDouble " + std::to_string(position));
    *values = nullptr;
    if (emuhost::createRefused(position)) {
        return failure("emulated host: no room for the matrix");
    }
    // The pointer handed out below leads into the stored matrix, and the gateway fills it
    // afterwards. Map entries do not move when others are added, so it holds until this position
    // is created again or the next call clears the outputs.
    const auto n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    // Uninitialised in Scilab: NaN here, so that an element the gateway
    // leaves unwritten shows.
    Value &value = hostState().created[position] =
        Value::matrix(rows, cols, std::vector<double>(n, std::numeric_limits<double>::quiet_NaN()));
    *values = value.real.data();
    return ok();
}

SciErr createMatrixOfInteger32(void *ctx, int position, int rows, int cols, const int *values)
{
    emuhost::contextOf(ctx);
    testlog::record("createMatrixOfInteger32 " + std::to_string(position));
    if (emuhost::createRefused(position)) {
        return failure("emulated host: no room for the matrix");
    }
    Value v;
    // Stored in `ints` under a kind of its own, so a test should read the elements there and not
    // from `real`.
    v.kind = Value::Kind::Int32;
    v.rows = rows;
    v.cols = cols;
    const auto n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    v.ints.assign(values, values + n);
    hostState().created[position] = v;
    return ok();
}

SciErr createMatrixOfString(void *ctx, int position, int rows, int cols, const char *const *texts)
{
    emuhost::contextOf(ctx);
    testlog::record("createMatrixOfString " + std::to_string(position));
    if (emuhost::createRefused(position)) {
        return failure("emulated host: no room for the matrix");
    }
    Value v;
    v.kind = Value::Kind::String;
    v.rows = rows;
    v.cols = cols;
    const auto n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    for (std::size_t i = 0; i < n; ++i) {
        // std::string cannot be built from null, so a missing element stops the program with a
        // message that names the cause.
        if (texts[i] == nullptr) {
            std::fprintf(stderr, "createMatrixOfString given a null element\n");
            std::abort();
        }
        v.strings.emplace_back(texts[i]);
    }
    hostState().created[position] = v;
    return ok();
}

int createEmptyMatrix(void *ctx, int position)
{
    emuhost::contextOf(ctx);
    testlog::record("createEmptyMatrix " + std::to_string(position));
    Value v;
    // A kind of its own with 0 x 0 dimensions lets a test tell this call from a Double matrix that
    // merely has no elements.
    v.kind = Value::Kind::Empty;
    hostState().created[position] = v;
    return 0;
}

int *assignOutputVariable(void *ctx, int k)
{
    emuhost::contextOf(ctx);
    // The gateway writes the position through this pointer. Indexing creates the entry with 0, so
    // an output that is requested but not written refers to position 0.
    return &hostState().assigned[k];
}

int isHypermatType(void *ctx, int *address)
{
    emuhost::contextOf(ctx);
    const Value *v = emuhost::valueAt(address);
    return v != nullptr && v->pages > 1;
}

int returnArguments(void *ctx)
{
    emuhost::contextOf(ctx);
    testlog::record("returnArguments");
    // Nothing is moved or released; the values stay where output() finds them, and the counter
    // lets a test check how often the gateway handed over.
    ++hostState().returnArgumentsCalls;
    return 1;
}

int printError(SciErr *error, int)
{
    testlog::record("printError");
    // Messages are appended, one per line, and call() does not clear this text, so it builds up
    // over several commands until reset.
    for (int i = 0; i < error->iMsgCount; ++i) {
        hostState().printed += error->pstMsg[i];
        hostState().printed += "\n";
    }
    return 0;
}

int Scierror(int number, const char *format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Cuts the message to 1023 characters and a terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    testlog::record("Scierror");
    // Message and number are pushed together, here and in checkCount, so the same index in both
    // lists describes one error.
    hostState().errors.emplace_back(text);
    hostState().errorNumbers.push_back(number);
    return 0;
}

BOOL freeArrayOfString(char **texts, int count)
{
    testlog::record("freeArrayOfString");
    if (texts == nullptr) {
        return FALSE;
    }
    // Elements go first, because the array holding their pointers is released after the loop. A
    // null element is accepted, so a partly filled array can be passed; the others must come from
    // the counting heap.
    for (int i = 0; i < count; ++i) {
        MyHeapFree(texts[i], "freeArrayOfString", __LINE__);
    }
    MyHeapFree(texts, "freeArrayOfString", __LINE__);
    return TRUE;
}

int sci_gateway_without_putlhsvar(char *fname, GatefuncS function)
{
    testlog::record(std::string("sci_gateway_without_putlhsvar ") + fname);
    // Calls the function directly and passes its result on; the length is that of the name without
    // its terminator.
    return function(fname, static_cast<int>(std::strlen(fname)));
}

int isExecutionBreak()
{
    emuhost::Host &h = hostState();
    ++h.executionBreakChecks;
    // With a limit of 3, the first two checks answer 0 and the third raises the flag. The counter
    // keeps running, so after resetExecutionBreak the very next check raises it again while the
    // limit is set.
    if (h.executionBreakAfterChecks && h.executionBreakChecks >= *h.executionBreakAfterChecks) {
        h.executionBreak = true;
    }
    return h.executionBreak ? 1 : 0;
}

void resetExecutionBreak()
{
    testlog::record("resetExecutionBreak");
    hostState().executionBreak = false;
}

void addCStackFunction(const wchar_t *name, OLDGW_FUNC function, const wchar_t *)
{
    std::string narrow;
    // Each wide character is cut to one char, which keeps ASCII names intact. The registry is
    // keyed by this narrow name, and registering a name twice keeps the later function.
    for (const wchar_t *c = name; *c != L'\0'; ++c) {
        narrow.push_back(static_cast<char>(*c));
    }
    hostState().registered[narrow] = function;
}

void addReferenceModule(const wchar_t *module) { hostState().referenceModules.insert(std::wstring(module)); }

} // extern "C"

extern "C" {

void sciprint(const char *format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    testlog::record("sciprint");
    // One entry per call, newlines included as given, so a test can match single prints; a text is
    // cut at 1023 characters.
    hostState().console.emplace_back(text);
}

int getWarningMode(void) { return hostState().warningMode; }

} // extern "C"

namespace sono {

namespace {

Value structValue(const StructField *fields, int count)
{
    Value v;
    v.kind = Value::Kind::Struct;
    v.rows = 1;
    v.cols = 1;
    for (int i = 0; i < count; ++i) {
        const StructField &f = fields[i];
        // The order of these tests decides the field's type: the first non-null pointer among
        // fields, texts, text and row wins, and the number is used when all four are null. Nested
        // fields recurse with their own count.
        if (f.fields != nullptr) {
            v.fields.emplace_back(f.name, structValue(f.fields, f.fieldCount));
        } else if (f.texts != nullptr) {
            // A length of 0 becomes 0 x 0, not 1 x 0; a length of 3 becomes a 1 x 3 row. The
            // strings are copied, so the descriptors need not outlive the call.
            v.fields.emplace_back(f.name,
                                  Value::texts(f.rowLength == 0 ? 0 : 1, f.rowLength,
                                               std::vector<std::string>(f.texts, f.texts + f.rowLength)));
        } else if (f.text != nullptr) {
            v.fields.emplace_back(f.name, Value::text(f.text));
        } else if (f.row != nullptr) {
            v.fields.emplace_back(f.name, Value::matrix(f.rowLength == 0 ? 0 : 1, f.rowLength,
                                                        std::vector<double>(f.row, f.row + f.rowLength)));
        } else {
            v.fields.emplace_back(f.name, Value::scalar(f.number));
        }
    }
    return v;
}

} // namespace

bool createStruct(int position, const StructField *fields, int count)
{
    testlog::record("createStruct " + std::to_string(position));
    if (emuhost::createRefused(position)) {
        return false;
    }
    // The struct is built just after the refusal test, so a refused position keeps whatever it
    // held before.
    hostState().created[position] = structValue(fields, count);
    return true;
}

bool createHandle(int position, long long number, const char *token)
{
    testlog::record("createHandle " + std::to_string(position));
    if (emuhost::createRefused(position)) {
        return false;
    }
    // The number is kept as a double, which holds whole numbers exactly up to 2 to the power 53.
    hostState().created[position] = Value::handle(static_cast<double>(number), token);
    return true;
}

bool readHandle(int position, HandleValue *value)
{
    const auto &inputs = hostState().inputs;
    if (position < 1 || position > static_cast<int>(inputs.size())) {
        return false;
    }
    const Value &v = inputs[static_cast<std::size_t>(position - 1)];
    // Just the Handle kind passes; a struct with similar contents is turned down, and `value` is
    // left untouched on each false return.
    if (v.kind != Value::Kind::Handle) {
        return false;
    }
    // A Handle value built by hand may lack its parts. A missing number reads as NaN, which equals
    // no number, and a missing token reads as empty text; the call still succeeds, so judging them
    // is left to the caller.
    value->number = v.real.empty() ? std::nan("") : v.real[0];
    value->token = v.strings.empty() ? "" : v.strings[0];
    return true;
}

} // namespace sono
