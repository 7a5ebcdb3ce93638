#pragma once
// Output fields written in place: each function writes one field into the w
// characters at `field`, which hold blanks when it is called (w >= 1), from
// the field's right end, so that the blanks before a value are already there.
// The rules are those of put_i, put_f, put_e, put_g and put_a (io/recio.hpp),
// which append blanks to a string and call these; a record layout makes room
// for a whole record at once and calls them directly (g_field: w >= 5).
#include <cstdint>
#include <string_view>

namespace recio::in_place {

void i_field(char* field, std::int32_t v, int w);
void f_field(char* field, float v, int w, int d);
void e_field(char* field, float v, int w, int d);
void g_field(char* field, float v, int w, int d);
void a_field(char* field, std::string_view s, int w);

}  // namespace recio::in_place
