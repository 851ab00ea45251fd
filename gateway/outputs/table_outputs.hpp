// The outputs of the table commands (pa_deviceinfo, pa_hostapiinfo): output k
// is column k of one snapshot of the library's.
#ifndef SONO_TABLE_OUTPUTS_HPP
#define SONO_TABLE_OUTPUTS_HPP

#include "command_outputs.hpp"
#include "host_api.hpp"

#include <cstddef>

namespace sono {

// Makes one output of a table at `position`: the host's status of the
// creation, zeroed where nothing had to be created.
template <typename Table>
using ColumnOutput = SciErr (*)(const Table &, int position);

// A column the library could not make (no PortAudio, or no memory) is no
// error: the output is the empty matrix.
inline SciErr emptyOutput(int position)
{
    (void)createEmptyMatrix(pvApiCtx, position);
    return SciErr{};
}

// A numeric column as a rows x 1 matrix, made by the host's `create`.
template <typename T>
SciErr numericOutput(const T *values, int count, int position,
                     SciErr (*create)(void *, int, int, int, const T *))
{
    if (values == nullptr) {
        return emptyOutput(position);
    }
    return create(pvApiCtx, position, count, 1, values);
}

// Names as a string column. Scilab 6 makes a string matrix without elements
// a 0x0 string for which isempty() is false; without rows the user gets []
// instead, as the numeric outputs become.
inline SciErr namesOutput(char *const *names, int count, int position)
{
    if (names == nullptr || count == 0) {
        return emptyOutput(position);
    }
    return createMatrixOfString(pvApiCtx, position, count, 1, names);
}

// Creates the outputs asked for in order, output k from `columns[k - 1]`.
// A refused one stops the others; then, or once all are made, the snapshot
// is released (the host copies what it creates), and a refusal prints the
// host's status and raises the allocation message.
template <typename Snapshot, typename Table, std::size_t N>
void returnTableOutputs(const char *fname, Snapshot &snapshot, ColumnOutput<Table> const (&columns)[N])
{
    SciErr status{};
    int made = 0;
    for (int k = 1; k <= static_cast<int>(N) && outputWanted(k) && status.iErr == 0; ++k) {
        status = columns[k - 1](snapshot.get(), outputPosition(k));
        made = k;
    }
    snapshot.release();
    (void)returnOutputs(fname, made, status);
}

} // namespace sono

#endif
