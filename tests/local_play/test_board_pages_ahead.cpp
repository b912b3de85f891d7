// Pages that build a board, built as the router builds them (no parent, the
// window's size known): before their first paint each has the window's size,
// its board's skin and pieces and its piece trays' pieces are made on the
// workers, and its first paint makes no picture of its own (the Studio's
// framed box, the onboarding hall): it only copies what was made.
#include "ai_page_fixture.h"

#include "app/onboarding/onboarding_screen.h"
#include "board/art_cache.h"
#include "board/piece_palette.h"
#include "core/work_pool.h"
#include "local_play/offline/two_player_pages.h"
#include "local_play/play_from_position/xiangqi_create_play_page.h"
#include "local_play/studio/studio_reference_overlay.h"
#include "local_play/studio/xiangqi_create_board.h"
#include "shell/route_table.h"

using namespace pelvaro;
using aitest::World;

namespace {

struct Kind {
    const char* name;
    std::function<QWidget*(World&)> make;
};

QList<Kind> kinds() {
    return {
        {"studio", [](World& w) { return new XiangqiCreateBoard(*w.c, QString(), QString()); }},
        {"play from a position",
         [](World& w) {
             XiangqiCreatePlayPageState::Hooks h;
             h.request = [](Json&) { return QtFuture::makeReadyFuture(Json()); };
             return new XiangqiCreatePlayPage(*w.c, createPlayArgs(*navigationStateFor("/create-play/xiangqi")), h, {});
         }},
        {"two players", [](World&) { return new OfflineXiangqi(QString(), LocalPlayHooks{}); }},
        {"AI game",
         [](World& w) {
             XiangqiAiPageArgs args;
             args.isOfflineLevel = true;
             args.offlineLevel = 3;
             return new XiangqiAiPage(args, w.hooks());
         }},
        {"onboarding", [](World& w) { return new OnboardingScreen(*w.c, nullptr, nullptr, [] { return 0.5; }); }},
    };
}

}  // namespace

class TestBoardPagesAhead : public QObject {
    Q_OBJECT
private slots:
    void artIsMadeBeforeTheFirstPaint() {
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            for (const Kind& kind : kinds()) {
                World w(QStringLiteral("en"), Brightness::light, size);
                const QString what = QStringLiteral("%1, %2x%3").arg(kind.name).arg(size.width()).arg(size.height());
                artCache().clear();
                lookCache().clear();
                std::unique_ptr<QWidget> page(kind.make(w));
                workPool().waitForDone();
                QVERIFY2(page->size() == size,
                         qPrintable(QStringLiteral("%1: built at %2x%3").arg(what).arg(page->width()).arg(page->height())));
                const QList<XiangqiBoardV2*> boards = page->findChildren<XiangqiBoardV2*>();
                QVERIFY2(!boards.isEmpty(), qPrintable(what));
                for (const XiangqiBoardV2* board : boards)
                    if (board->isVisibleTo(page.get()))
                        QVERIFY2(board->artMade(), qPrintable(QStringLiteral("%1: the board's art is left to the first paint (board %2x%3)")
                                                                  .arg(what).arg(board->width()).arg(board->height())));
                for (const PiecePalette* tray : page->findChildren<PiecePalette*>())
                    if (tray->isVisibleTo(page.get()))
                        QVERIFY2(tray->facesReady(),
                                 qPrintable(QStringLiteral("%1: %2's pieces are left to the first paint").arg(what, tray->objectName())));
                // Shown: what its parts make as they are shown is made now, inside the navigation.
                page->show();
                workPool().waitForDone();
                // Boards and looks are kept apart; a first paint adds to neither.
                const auto kept = [] { return artCache().bytes() + lookCache().bytes(); };
                const qsizetype ahead = kept();
                (void)page->grab();
                workPool().waitForDone();
                QVERIFY2(kept() == ahead,
                         qPrintable(QStringLiteral("%1: the first paint made %2 KB of pictures")
                                        .arg(what)
                                        .arg((kept() - ahead) / 1024)));
            }
        }
        artCache().clear();
        lookCache().clear();
    }
};

QTEST_MAIN(TestBoardPagesAhead)
#include "test_board_pages_ahead.moc"
