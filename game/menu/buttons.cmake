# The generic menu and game buttons, the small UI helpers, and the options panel with its hidden maker panel.

# The hidden ten presses that switch maker mode on: names of UP, DOWN, LEFT, RIGHT and DONE, the last one DONE.
set(VEXOR_MAKER_SEQUENCE "UP,UP,DOWN,LEFT,RIGHT,DOWN,LEFT,UP,RIGHT,DONE" CACHE STRING
    "The options panel's hidden ten-press sequence (UP, DOWN, LEFT, RIGHT, DONE; the last DONE)")
string(REPLACE "," ";" _vexor_maker_presses "${VEXOR_MAKER_SEQUENCE}")
list(LENGTH _vexor_maker_presses _vexor_maker_count)
list(GET _vexor_maker_presses -1 _vexor_maker_last)
string(STRIP "${_vexor_maker_last}" _vexor_maker_last)
if(NOT _vexor_maker_count EQUAL 10 OR NOT _vexor_maker_last STREQUAL "DONE")
    message(FATAL_ERROR "VEXOR_MAKER_SEQUENCE must hold ten presses ending with DONE: ${VEXOR_MAKER_SEQUENCE}")
endif()

vexor_library(game_buttons
    SOURCES
        active_toggle_value.cpp
        button_manager.cpp
        charged_button_behaviour.cpp
        main_ui_controller.cpp
        maker_sequence.cpp
        master_panel_control.cpp
        option_master_control.cpp
        option_master_control_build.cpp
        sprite_atlass_changer.cpp
        text_link_behaviour.cpp
        toggle_button.cpp
        tutorial_behaviour.cpp
        ui_button_behaviour.cpp
        virtual_button_behaviour.cpp
        web_address.cpp
    DEPS game_core game_bus game_progress engine_input engine_ui engine_platform engine_core)
target_compile_definitions(game_buttons PRIVATE VEXOR_MAKER_SEQUENCE="${VEXOR_MAKER_SEQUENCE}")
