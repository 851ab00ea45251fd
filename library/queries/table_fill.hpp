// The one way the library's tables are filled: a pass over PortAudio's
// records (devices or host APIs) in index order, inside the caller's bracket,
// each record read once and each column given its element. A record that
// PortAudio does not have reads as the column's fallback: -1 for numbers,
// "error" for names.
#ifndef SONO_TABLE_FILL_HPP
#define SONO_TABLE_FILL_HPP

#include <portaudio.h>

namespace sono {

// A field of a record, or -1 without a record.
template <typename Record, typename T>
struct Field {
    T Record::*member;
    T operator()(const Record *record) const { return record != nullptr ? record->*member : T(-1); }
};

// The name of a record, or null (which the name column reads "error").
template <typename Record>
const char *nameOf(const Record *record)
{
    return record != nullptr ? record->name : nullptr;
}

// A column and what it reads from each record.
template <typename Column, typename Read>
struct Filling {
    Column &column;
    Read read;
};

template <typename Column, typename Read>
Filling<Column, Read> filling(Column &column, Read read)
{
    return Filling<Column, Read>{column, read};
}

// Fills every column for records 0 .. count - 1, `recordOf(i)` giving
// record i; stops once no column is left to fill (each failed allocation or
// copy drops its column).
template <typename RecordOf, typename... Fillings>
void fillColumns(int count, RecordOf recordOf, Fillings... fillings)
{
    for (int i = 0; i < count && (fillings.column.alive() || ...); ++i) {
        // The records are PortAudio's and read only inside the bracket.
        const auto *record = recordOf(i);
        (fillings.column.set(i, fillings.read(record)), ...);
    }
}

} // namespace sono

#endif
