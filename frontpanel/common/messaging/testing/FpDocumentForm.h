#pragma once
// Document forms: the exact shape of a front-panel message body, written so
// that writers' tests can check what they send and test fakes can build what
// a real peer would send.
//
// A JSON form is the compact document itself with placeholders for values:
//   "$int"      integer of the int32 range     "$uint"   0..4294967295
//   "$u8"       0..255                         "$u16"    0..65535
//   "$bool"     true or false                  "$text"   a JSON string
//   "$text|null" a string or null
//   "$u8[16]"   array of exactly 16 integers 0..255
//   "$i16[16]"  array of exactly 16 integers -32768..32767
// Every other value is literal and must be equal. A first member
// "$rest":"$any" stands for any members (of any kind) before the others.
// A body matches only when it is compact: no white space, members in the
// form's order, nothing more, strings escaped the standard way.
//
// Other forms: "$decimal" a decimal int32 written as text (not JSON);
// "$bytes:N" exactly N bytes (binary frame); "$any" any text passed on
// unchanged.

#include <string>
#include <vector>

// True when body has the form; otherwise false with the reason in *why.
bool FpBodyMatchesForm(const char* form, const std::string& body, std::string* why = nullptr);

// The compact body of a JSON form with each placeholder, in document order,
// replaced by the next of `values` (each a JSON text, e.g. "3", "true",
// "\"Barview\""). Empty when the form is not a JSON form, a value does not
// parse or fit its placeholder, or the count differs ("$rest" takes no value
// and is left out).
std::string FpFillForm(const char* form, const std::vector<std::string>& values);
