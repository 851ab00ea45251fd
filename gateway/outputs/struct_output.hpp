// A 1 x 1 struct as a command's output. Scilab 6's stack interface, which the
// gateway is written against, has calls for matrices and lists but none for a
// struct (a list headed "st" stays a list there), so the struct is a host
// operation of its own: Scilab's is in struct_output_scilab6.cpp, the
// emulated host's beside the other emulated operations.
#ifndef SONO_STRUCT_OUTPUT_HPP
#define SONO_STRUCT_OUTPUT_HPP

namespace sono {

// One field: a real scalar; a text when `text` is not null; a real row of
// `rowLength` numbers when `row` is not null (rowLength 0: the empty matrix);
// a row of `rowLength` texts when `texts` is not null (rowLength 0: the
// empty matrix); a 1 x 1 struct of `fieldCount` fields when `fields` is not
// null.
struct StructField {
    const char *name;
    double number;
    const char *text;
    const double *row = nullptr;
    int rowLength = 0;
    const char *const *texts = nullptr;
    const StructField *fields = nullptr;
    int fieldCount = 0;
};

// Creates at `position` a 1 x 1 struct with these fields in this order.
// False when the host could not make it.
bool createStruct(int position, const StructField *fields, int count);

} // namespace sono

#endif
