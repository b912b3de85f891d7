# The finish check (label `layout`): the functions of the screenshot suites
# that show whole screens run again with PELVARO_LAYOUT_CHECK set, so each
# screen is drawn once in every theme, language and window size and read for
# texts that do not fit, overlap, fade into their background or speak the
# other language, for controls in Qt's own look, and for pages that keep
# their old size when the window changes shape
# (tests/support/layout_check.h; known findings: tests/layout_exceptions.txt).
# One CTest entry per suite, so a parallel run spreads them; a data row
# ("function:row") is enough where each row only changes the variant. Each
# suite must check the screens tests/layout_screens.txt lists for it, no fewer
# and no more, so a slow machine cannot pass by checking less
# (tools/update-layout-screens.sh writes that list).
function(pelvaro_layout_check program)
  if(NOT TARGET ${program})
    message(FATAL_ERROR "layout check: no test program ${program}")
  endif()
  add_test(NAME layout_${program}
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/run-layout-check.sh --screens ${PROJECT_SOURCE_DIR}/tests/layout_screens.txt
            $<TARGET_FILE:${program}> ${ARGN})
  set_tests_properties(layout_${program} PROPERTIES
    LABELS layout
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false;PELVARO_AUDIO_OUTPUT=null")
endfunction()

pelvaro_layout_check(test_sign_in_screens screenshots:vi_light_1280x720)
pelvaro_layout_check(test_analysis_save screenshots)
pelvaro_layout_check(test_xiangqi_analytic screenshots engineScreenshots)
pelvaro_layout_check(test_game_history_page screenshots failedAndEmptyPages)
pelvaro_layout_check(test_home_screen screenshots)
pelvaro_layout_check(test_onboarding screenshots)
pelvaro_layout_check(test_profile_tab screenshots)
pelvaro_layout_check(test_quick_settings screenshots deletionDialogForARegisteredUser)
pelvaro_layout_check(test_settings_screen languageListStoresTheChoice)
pelvaro_layout_check(test_share_game_sheet screenshots)
pelvaro_layout_check(test_startup_screens splashLogoAndScreenshots forcedUpdateThemesAndScreenshots)
pelvaro_layout_check(test_statistics_screens screenshots)
pelvaro_layout_check(test_leaderboard screenshots)
pelvaro_layout_check(test_library_pages screenshots:vi_light_1280)
pelvaro_layout_check(test_personal_records screenshots:vi_light_1280)
pelvaro_layout_check(test_ai_selection_screen "screenshots:vi light 1280x720")
pelvaro_layout_check(test_create_play_page "pageNavigationAndScreens:vi light 1280x720")
pelvaro_layout_check(test_studio screenshots panelPasteDialog)
pelvaro_layout_check(test_studio_modes "pageScreens:vi light 1280x720")
pelvaro_layout_check(test_two_player_pages screenshots:vi_light_1280x720)
pelvaro_layout_check(test_xiangqi_ai_page "screenshots:vi light 1280x720")
pelvaro_layout_check(test_in_game_chat conversationPictures)
pelvaro_layout_check(test_live_games screenshots)
pelvaro_layout_check(test_online_lobby screenshots)
pelvaro_layout_check(test_quick_chat stickersMoveOnTheSheet)
pelvaro_layout_check(test_spectator_screen screenshots:classic_light_en)
pelvaro_layout_check(test_spectators_panel pictures:2_0_vi)
pelvaro_layout_check(test_analysis_views screenshots)
pelvaro_layout_check(test_devtools_pages previewScreenshotsMidWordWithTheCard designerOpensAndPrints)
pelvaro_layout_check(test_fake_result_card screenshots)
pelvaro_layout_check(test_move_history pictures:2_0_vi)
pelvaro_layout_check(test_move_list_analysis screenshots)
pelvaro_layout_check(test_theme_backgrounds demoPageFollowsTheController)
pelvaro_layout_check(test_review_prompt screenshots)
pelvaro_layout_check(test_direct_chat screenshots)
pelvaro_layout_check(test_friends_screens screenshots)
pelvaro_layout_check(test_group_screens screenshots)
pelvaro_layout_check(test_player_card screenshots)
pelvaro_layout_check(test_review_debug_page screenshots)
pelvaro_layout_check(test_support_feedback screenshots)
pelvaro_layout_check(test_online_game_page_gallery everyPhase:2_0_vi)
pelvaro_layout_check(test_game_views_gallery results:2_0_vi prompts:2_0_vi menu:2_0_vi rematch:2_0_vi search:2_0_vi)
pelvaro_layout_check(test_avatar_upload pipelineSuccessAndFailures)
