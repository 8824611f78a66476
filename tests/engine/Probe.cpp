/*
 * Holds the call list that all probes share and registers both component types, which lets scene
 * data name them.
 */
#include "Probe.h"

namespace probe {
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}
TA_REGISTER_COMPONENT(Probe);
TA_REGISTER_COMPONENT(Quiet);
}  // namespace probe
