// The struct output in Scilab 6: the struct is made with Scilab's own struct
// calls and stored in the command's output slot, as the stack interface's
// create calls store each value they make.
//
// The calls are Scilab's unchecked ones: the checked ones report a misuse
// through an environment of Scilab's newer gateways, which a stack-interface
// command does not have; the arguments here are right by construction.
#define __API_SCILAB_UNSAFE__
#include "struct_output.hpp"

#include "host_api.hpp"
#include "unstored_value.hpp"

#include "gatewaystruct.hxx"

#include <cstdlib>
#include <string>
#include <vector>

namespace sono {

namespace {

std::wstring widened(const char *text)
{
    std::wstring wide;
    for (; *text != '\0'; ++text) {
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
    }
    return wide;
}

scilabVar structOf(scilabEnv env, const StructField *fields, int count);

scilabVar textRowOf(scilabEnv env, const StructField &field)
{
    if (field.rowLength == 0) {
        return scilab_createEmptyMatrix(env);
    }
    std::vector<std::wstring> wide;
    std::vector<const wchar_t *> pointers;
    for (int k = 0; k < field.rowLength; ++k) {
        wide.push_back(widened(field.texts[k]));
    }
    for (const std::wstring &text : wide) {
        pointers.push_back(text.c_str());
    }
    scilabVar row = scilab_createStringMatrix2d(env, 1, field.rowLength);
    if (row != nullptr && scilab_setStringArray(env, row, pointers.data()) != STATUS_OK) {
        dropUnstoredValue(row);
        return nullptr;
    }
    return row;
}

scilabVar valueOf(scilabEnv env, const StructField &field)
{
    if (field.fields != nullptr) {
        return structOf(env, field.fields, field.fieldCount);
    }
    if (field.texts != nullptr) {
        return textRowOf(env, field);
    }
    if (field.text != nullptr) {
        return scilab_createString(env, widened(field.text).c_str());
    }
    if (field.row == nullptr) {
        return scilab_createDouble(env, field.number);
    }
    if (field.rowLength == 0) {
        return scilab_createEmptyMatrix(env);
    }
    scilabVar row = scilab_createDoubleMatrix2d(env, 1, field.rowLength, 0);
    if (row != nullptr && scilab_setDoubleArray(env, row, field.row) != STATUS_OK) {
        dropUnstoredValue(row);
        return nullptr;
    }
    return row;
}

scilabVar structOf(scilabEnv env, const StructField *fields, int count)
{
    scilabVar record = scilab_createStruct(env);
    if (record == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        const std::wstring name = widened(fields[i].name);
        scilabVar value = valueOf(env, fields[i]);
        const bool stored = value != nullptr && scilab_addField(env, record, name.c_str()) == STATUS_OK &&
                            scilab_setStructMatrix2dData(env, record, name.c_str(), 0, 0, value) == STATUS_OK;
        if (!stored) {
            dropUnstoredValue(value);
            dropUnstoredValue(record);
            return nullptr;
        }
    }
    return record;
}

} // namespace

bool createStruct(int position, const StructField *fields, int count)
{
    auto *context = reinterpret_cast<types::GatewayStruct *>(pvApiCtx);
    const int slot = position - *getNbInputArgument(pvApiCtx) - 1;
    if (context == nullptr || context->m_pOut == nullptr || slot < 0) {
        return false;
    }
    scilabEnv env = nullptr;
    scilabVar record = structOf(env, fields, count);
    if (record == nullptr) {
        return false;
    }
    context->m_pOut[slot] = reinterpret_cast<types::InternalType *>(record);
    return true;
}

} // namespace sono
