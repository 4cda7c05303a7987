/*
 * Copies the spelling table's keys into menu entries on the first call; later calls return that
 * same list.
 */
#include "app/key_list.h"

#include "spelling/keys.h"

namespace orvane {

const std::vector<MenuKey>& menuKeys()
{
    static const std::vector<MenuKey> keys = [] {
        std::vector<MenuKey> list;
        for (const OVKey& key : OVKey::allKeys())
            list.push_back({ key.name(), key.tonic(), key.minor() });
        return list;
    }();
    return keys;
}

} // namespace orvane
