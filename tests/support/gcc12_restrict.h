// GCC 12 at -O3 reports a false -Wrestrict inside libstdc++ when a string
// literal is joined to a temporary string ("s" + std::to_string(k)): it takes
// the insert at the front for an overlapping copy (GCC bug 105329). Test files
// that build many such strings include this; nothing else is silenced.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
