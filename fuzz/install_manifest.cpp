// Any bytes as an installation's manifest: parsing never fails, keeps only absolute clean
// paths within the installation's reach, and what it keeps reads back the same.
#include <QDir>
#include <cstdint>
#include <cstdlib>

#include "installer/install_manifest.h"
#include "platform/desktop_registration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qova::install;
    const QString folder = QStringLiteral("/home/anna/QOVA");
    static const qova::XdgDesktopRegistration registration(
        {QStringLiteral("/home/anna/.local/share"), QStringLiteral("/home/anna/.config"),
         QStringLiteral("/home/anna/Desktop"), QStringLiteral("/home/anna/.local/bin")});
    // Built once for the whole run, since neither the folder nor the registration depends on the
    // input.
    static const Reach reach = reachOf(folder, registration);
    const auto m = parseManifest(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)), reach);
    // Refusing the whole input is a valid outcome; the checks below apply to an accepted manifest.
    if (!m) return 0;
    for (const ManifestItem& item : m->items) {
        // A path that cleanPath would change must not be kept: /home/anna/QOVA/../x becomes
        // /home/anna/x, so finding it here aborts.
        if (!QDir::isAbsolutePath(item.path) || QDir::cleanPath(item.path) != item.path)
            std::abort();
        if (!withinReach(item, reach)) std::abort();
    }
    const auto again = parseManifest(formatManifest(*m, folder), reach);
    // The counts are compared first because the loop below uses one index for both lists, which
    // also requires the order to survive.
    if (!again || again->items.size() != m->items.size()) std::abort();
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        if (again->items[i].path != m->items[i].path || again->items[i].kind != m->items[i].kind ||
            again->items[i].sha256 != m->items[i].sha256)
            std::abort();
    }
    return 0;
}
