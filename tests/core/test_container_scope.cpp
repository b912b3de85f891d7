/*
 * Checks which ProviderContainer a QObject is given: the nearest one attached to it or to a parent
 * above it, else the default, else none. The theme look-ups follow the same path, so each view
 * gets the theme of its own tree. Lifetimes are covered too: when a container ends, its attachment
 * and its role as default end with it, and clean-ups run by its teardown already find nothing. The
 * default is shared by the whole process, so it is cleared between tests.
 */
#include <QtTest>

#include "core/app_colors.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"

using namespace pelvaro;

namespace {

// Records what an entry's clean-up finds through the scope while its container is torn down.
ProviderContainer* g_seenAtDisposal = reinterpret_cast<ProviderContainer*>(1);
// The clean-up callback takes no arguments, so the object it looks up from has to be reachable as
// a global. It is set only while the teardown test runs.
QObject* g_probeRoot = nullptr;
const Provider<int> probeProvider{"probeProvider", [](Ref& ref) {
                                      ref.onDispose([] { g_seenAtDisposal = containerOf(g_probeRoot); });
                                      return std::make_shared<int>(0);
                                  }};

}  // namespace

class ContainerScopeTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function, so a default set by one test cannot answer the
    // look-ups of the next.
    void cleanup() { setDefaultContainer(nullptr); }

    void nearestAttachedContainerWins() {
        ProviderContainer outer, inner, fallback;
        QObject root;
        auto* mid = new QObject(&root);
        auto* leaf = new QObject(mid);
        auto* sibling = new QObject(&root);
        QObject orphan;
        attachContainer(&root, outer);
        attachContainer(mid, inner);
        QCOMPARE(containerOf(leaf), &inner);
        QCOMPARE(containerOf(mid), &inner);
        QCOMPARE(containerOf(sibling), &outer);
        QCOMPARE(containerOf(&root), &outer);
        QCOMPARE(containerOf(&orphan), nullptr);
        QCOMPARE(containerOf(nullptr), nullptr);
        setDefaultContainer(&fallback);
        QCOMPARE(containerOf(&orphan), &fallback);
        QCOMPARE(containerOf(nullptr), &fallback);
        QCOMPARE(containerOf(leaf), &inner);  // an attached one beats the default
        // A subtree moved under the other root follows its new parents.
        leaf->setParent(sibling);
        QCOMPARE(containerOf(leaf), &outer);
    }

    void twoRootsDoNotSeeEachOthersTheme() {
        ProviderContainer first, second;
        QObject rootA, rootB;
        auto* viewA = new QObject(new QObject(&rootA));
        auto* viewB = new QObject(&rootB);
        attachContainer(&rootA, first);
        attachContainer(&rootB, second);
        // The second container is also the default: if viewA fell back to the default instead of
        // climbing to rootA, it would show a light green theme and fail below.
        setDefaultContainer(&second);
        first.read(themeControllerProvider)->setBrightness(Brightness::dark);
        first.read(themeControllerProvider)->setThemeColor(AppThemeColor::gold);
        QVERIFY(AppColors::of(viewA).isDark());
        QCOMPARE(AppColors::of(viewA).themeColor(), AppThemeColor::gold);
        QVERIFY(!AppColors::of(viewB).isDark());
        QCOMPARE(AppColors::of(viewB).themeColor(), AppThemeColor::green);
        QCOMPARE(themeControllerOf(viewA), first.read(themeControllerProvider).get());
        QCOMPARE(themeControllerOf(viewB), second.read(themeControllerProvider).get());
    }

    void aGoneContainerIsNeverHandedOut() {
        QObject root;
        ProviderContainer kept;
        {
            ProviderContainer replaced;
            attachContainer(&root, replaced);
            attachContainer(&root, kept);  // the later one replaces it
        }
        // The end of the replaced container must leave the newer link to the kept one alone.
        QCOMPARE(containerOf(&root), &kept);
        {
            ProviderContainer gone;
            attachContainer(&root, gone);
            setDefaultContainer(&gone);
        }
        QCOMPARE(containerOf(&root), nullptr);  // neither the attached nor the default one dangles
        QCOMPARE(defaultContainer(), nullptr);
        // Without a container the views get the default look.
        QCOMPARE(AppColors::of(&root).themeColor(), AppThemeColor::green);
        QVERIFY(!AppColors::of(&root).isDark());
    }

    void cleanUpDuringTeardownFindsNothing() {
        QObject root;
        g_probeRoot = &root;
        {
            ProviderContainer c;
            attachContainer(&root, c);
            setDefaultContainer(&c);
            // The read builds the entry and so registers its clean-up. If that never ran,
            // g_seenAtDisposal would still hold its non-null start value and the comparison below
            // would fail.
            c.read(probeProvider);
        }
        // Its entries are being disposed: reading them then would reach freed values.
        QCOMPARE(g_seenAtDisposal, nullptr);
        g_probeRoot = nullptr;
    }
};

QTEST_GUILESS_MAIN(ContainerScopeTest)
#include "test_container_scope.moc"
