#include "app/key_list.h"

#if __has_include("spelling/keys.h")
#include "spelling/keys.h"
#define ORVANE_HAVE_KEY_TABLE 1
#endif

namespace orvane {

const std::vector<MenuKey>& menuKeys()
{
    static const std::vector<MenuKey> keys = [] {
        std::vector<MenuKey> list;
        // FIXME: read OVKey::allKeys once the key table is in the tree.
        const char* const majors[] = {"C#", "F#", "B", "E", "A", "D", "G", "C", "F", "Bb", "Eb", "Ab", "Db", "Gb", "Cb"};
        const char* const minors[] = {"A#", "D#", "G#", "C#", "F#", "B", "E", "A", "D", "G", "C", "F", "Bb", "Eb", "Ab"};
        for (const char* tonic : majors)
            list.push_back({tonic, tonic, false});
        for (const char* tonic : minors)
            list.push_back({std::string(tonic) + "m", tonic, true});
        return list;
    }();
    return keys;
}

}  // namespace orvane
