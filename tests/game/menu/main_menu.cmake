vexor_test(game_menu_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/deck_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/leaderboard_panel_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/main_menu_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/selection_panels_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/server_message_test.cpp
    DEPS game_menu game_scenes engine_web_test_server)
