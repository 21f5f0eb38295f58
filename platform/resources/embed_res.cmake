# Writes a C source holding a .res image and registering it before main.
file(READ ${INPUT} _hex HEX)
string(LENGTH "${_hex}" _length)
math(EXPR _bytes "${_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _array "${_hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" _array "${_array}")
file(WRITE ${OUTPUT}
"/* Generated from a compiled .res file. */
#include <stddef.h>
void PelkoRegisterResources(const void* image, size_t size);
static const unsigned char pelko_res_image[${_bytes}] __attribute__((aligned(4))) = {
${_array}
};
__attribute__((constructor)) static void pelko_res_register(void) {
  PelkoRegisterResources(pelko_res_image, sizeof(pelko_res_image));
}
")
