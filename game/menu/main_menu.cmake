# The main menu, its selection panels, the collection deck and the announcement window.
vexor_library(game_menu
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/char_bot_container_behaviour.cpp
        ${CMAKE_CURRENT_LIST_DIR}/combiner_item_behaviour.cpp
        ${CMAKE_CURRENT_LIST_DIR}/character_list_panel.cpp
        ${CMAKE_CURRENT_LIST_DIR}/deck_detail_behaviour.cpp
        ${CMAKE_CURRENT_LIST_DIR}/deck_integration_scan.cpp
        ${CMAKE_CURRENT_LIST_DIR}/deck_item_behaviour.cpp
        ${CMAKE_CURRENT_LIST_DIR}/deck_master_controller.cpp
        ${CMAKE_CURRENT_LIST_DIR}/main_menu_behaviour.cpp
        ${CMAKE_CURRENT_LIST_DIR}/main_menu_server_info_behaviour.cpp
        ${CMAKE_CURRENT_LIST_DIR}/menu_settings.cpp
        ${CMAKE_CURRENT_LIST_DIR}/power_up_item_behaviour.cpp
        ${CMAKE_CURRENT_LIST_DIR}/select_car_behaviour.cpp
        ${CMAKE_CURRENT_LIST_DIR}/select_char_master_controller.cpp
        ${CMAKE_CURRENT_LIST_DIR}/select_gym_master_controll.cpp
        ${CMAKE_CURRENT_LIST_DIR}/select_map_master_controller.cpp
        ${CMAKE_CURRENT_LIST_DIR}/select_power_up_behaviour.cpp
        ${CMAKE_CURRENT_LIST_DIR}/server_message_data_so.cpp
    DEPS game_buttons game_core game_net game_progress engine_ui engine_platform engine_web engine_assets
    PRIVATE_DEPS nlohmann_json::nlohmann_json)
vexor_embed_text(game_menu menu_settings_json ${PROJECT_SOURCE_DIR}/content/data/menu_settings.json)
