vexor_test(game_buttons_tests
    SOURCES
        buttons_test.cpp
        menu_helpers_test.cpp
        option_master_control_test.cpp
    DEPS game_buttons)
