#pragma once

#include <cstdlib>

#ifdef _WIN32
// The Windows runtime spells these differently; an empty value removes a variable there.
inline int setenv (const char* name, const char* value, int /*overwrite*/) { return _putenv_s (name, value); }
inline int unsetenv (const char* name) { return _putenv_s (name, ""); }
#endif
