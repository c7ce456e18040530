// Compiled on its own by the build tests: a program's description that binds
// a core entry in a slot or a callback row where the program has no function
// of that name must not compile, since the entry would call itself (or the
// row would silently run the core's). BIND_OWN builds the same description
// with the program's functions, which must compile.
#include "edition.h"
#include "settings.h"

namespace probe {

#if defined(BIND_OWN)
float GetTemp(void) { return 1.0f; }
int SettingsCB(int, int, int, void *, int, int) { return 0; }
#endif

Edition Describe()
{
    Edition e{};
#if defined(BIND_OWN) || defined(BIND_SLOT)
    // No probe::GetTemp under BIND_SLOT: the name finds the entry ::GetTemp.
    e.functions.Reading1 = GetTemp;
#endif
#if defined(BIND_OWN) || defined(BIND_CALLBACK)
    // No probe::SettingsCB under BIND_CALLBACK: the core's is core::SettingsCB,
    // so no SettingsCB is in reach at all.
    static const NamedCallback rows[] = {{"SettingsCB", SettingsCB}};
    e.functions.callbacks = rows;
#endif
#if defined(BIND_ENTRY)
    e.functions.Reading2 = ::GetHumidity;
#endif
    return e;
}

} // namespace probe

int main() { return probe::Describe().registryValueCount == 8 ? 0 : 1; }
