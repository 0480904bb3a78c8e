/*
 * Interns a fixed set of notification names at start-up, so that posters and observers meet on a
 * small integer id instead of comparing strings. A constant passes its text to the DvName
 * constructor, which finds it in the process-wide table or adds it, and keeps the id. The
 * notification center then uses that id as the index of the name's registrations. Identity
 * therefore lies in the text: renaming a member changes nothing at run time, while editing a text
 * cuts off code that composes or spells out the old one.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "game/core/dv_name.h"

namespace vexor {

/// The game's vocabulary of notification names, in their fixed order.
///
/// A constant's text is its own member name, except for thirteen whose text differs (e.g. `DISABLE_MOVEMENT` is
/// "PAUSE_MOVEMENT"); every text is distinct. Code that composes a name at run time ("UIBUTTON_" + kind,
/// "VB_INPUT_MNGR_" + button) reaches the constant with that text.
class DvMessageCenter {
public:
    DvMessageCenter() = delete;

    // Data, loading and windows
    static inline const DvName DATA_INIT_READY{"DATA_INIT_READY"};
    // Being inline, a constant is one object shared by every source file that includes this
    // header. The text constructor is not constexpr, so the value is set during start-up; before
    // that the object is zero-filled and reads as id 0, the empty name, which AddObserver and
    // PostNotification refuse with an error. Statics defined below the include in the same file
    // are initialised later and can use it.
    static inline const DvName DATA_GAMEDATA_READY{"DATA_GAMEDATA_READY"};
    // Initialisation follows declaration order, so a constant gets a higher id than those above it
    // unless its text was interned earlier by something else. DvName sorts by that id, so moving a
    // line changes the order of sorted names and nothing about which names are equal.
    static inline const DvName LOADING_PERCENTAGE_PANELSTATE{"LOADING_PERCENTAGE_PANELSTATE"};
    static inline const DvName LOADING_PERCENTAGE_UPDATE{"LOADING_PERCENTAGE_UPDATE"};
    static inline const DvName LOADING_STATUS_UPDATE{"LOADING_STATUS_UPDATE"};
    static inline const DvName ENCLOSURE_STATE_UPDATE{"ENCLOSURE_STATE_UPDATE"};
    static inline const DvName INFOWINDOW_SERVER_INFO{"INFOWINDOW_SERVER_INFO"};
    static inline const DvName INFOWINDOW_STATE_UPDATE{"INFOWINDOW_STATE_UPDATE"};
    static inline const DvName INFOWINDOW_CONTENT_UPDATE{"INFOWINDOW_CONTENT_UPDATE"};
    static inline const DvName INFOWINDOW_BUTTON_RESPONSE{"INFOWINDOW_BUTTON_RESPONSE"};
    static inline const DvName RESULTWINDOW_RESULT_DATA{"RESULTWINDOW_RESULT_DATA"};
    static inline const DvName PAUSEWINDOW_STATE_UPDATE{"PAUSEWINDOW_STATE_UPDATE"};

    // Camera, face and combat basics
    static inline const DvName CAMERA_RESET{"CAMERA_RESET"};
    // Code that works from strings must use the text on the right.
    // DvName::Find("CAMERA_CHANGE_MODE") answers the empty name as long as nobody builds a name
    // from that spelling, and a post by that string then returns without calling anyone or
    // logging; "RESET_FREELOOK_CAMERA" reaches the observers of this constant.
    static inline const DvName CAMERA_CHANGE_MODE{"RESET_FREELOOK_CAMERA"};
    static inline const DvName FACE_TRIGGER{"FACE_TRIGGER"};
    static inline const DvName FIRST_LOAD_GPG_DONE{"FIRST_LOAD_GPG_DONE"};
    static inline const DvName DISABLE_MOVEMENT{"PAUSE_MOVEMENT"};
    static inline const DvName ENABLE_ATTACK{"ENABLE_ATTACK"};
    static inline const DvName HEALTHBAR_ZERO{"HEALTHBAR_ZERO"};
    static inline const DvName START_ANIM_SPECIFIC{"START_ANIM_SPECIFIC"};
    static inline const DvName INTRO_DETAIL{"INTRO_DETAIL"};
    static inline const DvName REDUCE_HEALTH_PLAYER{"REDUCE_HEALTH_PLAYER"};
    static inline const DvName REDUCE_HEALTH_ENEMY{"REDUCE_HEALTH_ENEMY"};
    static inline const DvName REDUCE_SHIELD_ENEMY{"REDUCE_SHIELD_ENEMY"};
    static inline const DvName RESET_SHIELD{"RESET_SHIELD"};
    static inline const DvName SELECTED_ENEMY_BOSS{"SELECTED_ENEMY_BOSS"};

    // Buttons and settings
    static inline const DvName UIBUTTON_IS_PRESSED{"UIBUTTON_IS_PRESSED"};
    static inline const DvName UIBUTTON_TOGGLE_CHANGED{"UIBUTTON_TOGGLE_CHANGED"};
    static inline const DvName UIBUTTON_SELECTION_CHANGED{"UIBUTTON_SELECTION_CHANGED"};
    static inline const DvName UIBUTTON_MAINMENU_CHPANEL{"UIBUTTON_MAINMENU_CHPANEL"};
    static inline const DvName UIBUTTON_CHANGE_SCENE{"UIBUTTON_CHANGE_SCENE"};
    static inline const DvName UIBUTTON_DECKITEM_SELECTED{"UIBUTTON_DECK_DETAILSELECTED"};
    static inline const DvName UIBUTTON_BACK_BUTTON{"UIBUTTON_BACK_BUTTON"};
    static inline const DvName UIBUTTON_PAUSE_BUTTON{"UIBUTTON_PAUSE_BUTTON"};
    static inline const DvName UIBUTTON_GAMEPARAM_SELECT{"UIBUTTON_GAMEPARAM_SELECT"};
    static inline const DvName UIBUTTON_GAMESTATE_CHANGE{"UIBUTTON_GAMESTATE_CHANGE"};
    static inline const DvName UIBUTTON_CHARGE_FINISHED{"UIBUTTON_CHARGE_FINISHED"};
    static inline const DvName UIBUTTON_CHARGE_START{"UIBUTTON_CHARGE_START"};
    static inline const DvName UIBUTTON_CHARGE_RESET{"UIBUTTON_CHARGE_RESET"};
    static inline const DvName UIBUTTON_INFOWINDOW_RESPONSE{"UIBUTTON_INFOWINDOW_RESPONSE"};
    static inline const DvName UIBUTTON_SETTING_BGM_VALUE{"UIBUTTON_SETTING_BGM_VALUE"};
    static inline const DvName UIBUTTON_SETTING_SFX_VALUE{"UIBUTTON_SETTING_SFX_VALUE"};
    // The text lacks the "UIBUTTON_" prefix of its neighbours, so no kind appended to that prefix
    // can produce it. It is also a separate name from UIBUTTON_SETTING_BGM_VALUE: observing one
    // brings no posts of the other.
    static inline const DvName SETTING_BGM_VALUECHANGE_TO{"SETTING_BGM_VALUECHANGE_TO"};
    static inline const DvName UIBUTTON_MINI_MAP{"UIBUTTON_MINI_MAP"};
    static inline const DvName UIBUTTON_DEBUG_KIVETSINSPECT{"UIBUTTON_DEBUG_KIVETSINSPECT"};

    // Virtual controls
    static inline const DvName VB_JOYSTICK_RAW{"VB_JOYSTICK_RAW"};
    static inline const DvName VB_SEND_ID{"VB_SEND_ID"};
    // The text says MGR where the member says MNGR. "VB_INPUT_MNGR_" + "RAW_AXIS" therefore
    // composes a different name, and only the constant or the exact text "VB_INPUT_MGR_RAW_AXIS"
    // arrives here.
    static inline const DvName VB_INPUT_MNGR_RAW_AXIS{"VB_INPUT_MGR_RAW_AXIS"};
    // Button numbers in composed names need both digits: "VB_INPUT_MNGR_" + "BUTTON_01" gives this
    // constant's id, while "BUTTON_1" makes another text, whose posts would find none of the
    // observers registered here.
    static inline const DvName VB_INPUT_MNGR_BUTTON_01{"VB_INPUT_MNGR_BUTTON_01"};
    static inline const DvName VB_INPUT_MNGR_BUTTON_02{"VB_INPUT_MNGR_BUTTON_02"};
    static inline const DvName VB_INPUT_MNGR_BUTTON_03{"VB_INPUT_MNGR_BUTTON_03"};
    static inline const DvName VB_INPUT_MNGR_BUTTON_04{"VB_INPUT_MNGR_BUTTON_04"};

    // Glider game
    static inline const DvName VEXORGLIDER_GAME_START{"VEXORGLIDER_GAME_START"};
    static inline const DvName VEXORGLIDER_GAME_END{"VEXORGLIDER_GAME_END"};
    static inline const DvName VEXORGLIDER_GAME_PAUSED{"VEXORGLIDER_GAME_PAUSED"};
    static inline const DvName VEXORGLIDER_GAME_RESET{"VEXORGLIDER_GAME_RESET"};
    static inline const DvName VEXORGLIDER_SET_SCROLL_SPEED{"VEXORGLIDER_SET_SCROLL_SPEED"};
    static inline const DvName VEXORGLIDER_PICKUP_ITEM{"VEXORGLIDER_PICKUP_ITEM"};

    // City action game
    static inline const DvName HACKNSLASH_BROADCAST_MAINCAMERA_TRANS{"HACKNSLASH_BROADCAST_MAINCAMERA_FORWARD"};
    // This text and the next drop BROADCAST_, which the three after them keep. Appending
    // "PLAYER_ATK" to "HACKNSLASH_BROADCAST_" hits its constant, but appending "CHANGE_LEVEL"
    // misses, since that text is "HACKNSLASH_CHANGE_LEVEL".
    static inline const DvName HACKNSLASH_BROADCAST_NEARENEMY_COUNT{"HACKNSLASH_GET_NEAR_ENEMY_COUNT"};
    static inline const DvName HACKNSLASH_BROADCAST_CHANGE_LEVEL{"HACKNSLASH_CHANGE_LEVEL"};
    static inline const DvName HACKNSLASH_BROADCAST_PLAYER_ATK{"HACKNSLASH_BROADCAST_PLAYER_ATK"};
    static inline const DvName HACKNSLASH_BROADCAST_INTRO_FINISHED{"HACKNSLASH_BROADCAST_INTRO_FINISHED"};
    static inline const DvName HACKNSLASH_BROADCAST_CINEMATIC_ACTIVE{"HACKNSLASH_BROADCAST_CINEMATIC_ACTIVE"};
    static inline const DvName HACKNSLASH_CAMERATARGET_SET{"HACKNSLASH_CAMERATARGET_SET"};
    static inline const DvName HACKNSLASH_CAMERATARGET_CHANGE_OFFSET{"HACKNSLASH_CAMERATARGET_CHANGE_OFFSET"};
    static inline const DvName HACKNSLASH_CAMERATARGET_MOVE{"HACKNSLASH_CAMERATARGET_MOVE"};
    static inline const DvName HACKNSLASH_CAMERATARGET_LOOKAT{"HACKNSLASH_CAMERATARGET_LOOKAT"};
    static inline const DvName HACKNSLASH_REQUEST_PLAYERTRANS{"HACKNSLASH_REQUEST_PLAYERTRANS"};
    static inline const DvName HACKNSLASH_ENEMY_SETPLAYERPOS{"HACKNSLASH_ENEMY_SETPLAYERPOS"};
    // The text "HACKNSLASH_PLAYER_SPAWN" is taken by this constant. A new member built from the
    // same text would get the same id and be equal to it, so observers of either would receive the
    // posts of both.
    static inline const DvName HACKNSLASH_PLAYER_SETUP{"HACKNSLASH_PLAYER_SPAWN"};
    static inline const DvName HACKNSLASH_PLAYER_READY{"HACKNSLASH_PLAYER_READY"};
    static inline const DvName HACKNSLASH_PLAYER_HIDE{"HACKNSLASH_PLAYER_HIDE"};
    static inline const DvName HACKNSLASH_PLAYER_WARP{"HACKNSLASH_PLAYER_WARP"};
    static inline const DvName HACKNSLASH_PLAYER_TRANSFORM_FINISHED{"HACKNSLASH_PLAYER_TRANSFORM_FINISHED"};
    static inline const DvName HACKNSLASH_PLAYER_SPECIAL_SPHERE{"HACKNSLASH_PLAYER_SPECIAL_SPHERE"};
    static inline const DvName HACKNSLASH_PLAYER_SPEED_MAG{"HACKNSLASH_PLAYER_SPEED_MAG"};
    static inline const DvName HACKNSLASH_ENEMY_SETUP_POS{"HACKNSLASH_ENEMY_SETUP_POS"};
    static inline const DvName HACKNSLASH_ENEMY_OBJ_REQUEST{"HACKNSLASH_ENEMY_OBJ_REQUEST"};
    static inline const DvName HACKNSLASH_ENEMY_OBJ_RESPONSE{"HACKNSLASH_ENEMY_OBJ_RESPONSE"};
    static inline const DvName HACKNSLASH_ENEMY_DESPAWN_ALL{"HACKNSLASH_ENEMY_DESPAWN_ALL"};
    static inline const DvName HACKNSLASH_BATTLE_PLAYER_INTRODROP{"HACKNSLASH_BATTLE_PLAYER_INTRODROP"};
    static inline const DvName HACKNSLASH_BATTLE_PLAYER_GOT_HIT{"HACKNSLASH_BATTLE_PLAYER_GOT_HIT"};
    static inline const DvName HACKNSLASH_BATTLE_PLAYER_DEAD{"HACKNSLASH_BATTLE_PLAYER_DEAD"};
    static inline const DvName HACKNSLASH_BATTLE_PLAYER_DELTA_HP{"HACKNSLASH_BATTLE_PLAYER_REMAIN_HP"};
    static inline const DvName HACKNSLASH_AISTATE_CROWD_POS{"HACKNSLASH_CROWD_POS"};
    static inline const DvName HACKNSLASH_BATTLE_ENEMY_RELEASECC{"HACKNSLASH_BATTLE_ENEMY_RELEASECC"};
    // Found and lost differ by more than their last word: this text has AI_ in it and the next has
    // neither AI_ nor AISTATE_. Swapping FOUND for LOST in this text gives
    // "HACKNSLASH_AI_PLAYER_LOST", which is not the constant below.
    static inline const DvName HACKNSLASH_AISTATE_PLAYER_FOUND{"HACKNSLASH_AI_PLAYER_FOUND"};
    static inline const DvName HACKNSLASH_AISTATE_PLAYER_LOST{"HACKNSLASH_PLAYER_LOST"};
    static inline const DvName HACKNSLASH_BATTLE_GUIDEARROW_ADD{"HACKNSLASH_BATTLE_GUIDEARROW_ADD"};
    static inline const DvName HACKNSLASH_BATTLE_GUIDEARROW_REMOVE{"HACKNSLASH_BATTLE_GUIDEARROW_REMOVE"};
    static inline const DvName HACKNSLASH_BATTLE_ENEMY_DETECTED{"HACKNSLASH_BATTLE_ENEMY_DETECTED"};
    static inline const DvName HACKNSLASH_BATTLE_ENEMY_GOT_HIT{"HACKNSLASH_BATTLE_ENEMY_GOT_HIT"};
    // Names match on the whole text, never on a prefix. An observer of
    // HACKNSLASH_BATTLE_ENEMY_GOT_HIT is not called for a post of this name, so a receiver that
    // wants both must register twice.
    static inline const DvName HACKNSLASH_BATTLE_ENEMY_GOT_HIT_SPC{"HACKNSLASH_BATTLE_ENEMY_GOT_HIT_SPC"};
    static inline const DvName HACKNSLASH_BATTLE_ENEMY_DIED{"HACKNSLASH_BATTLE_ENEMY_DIED"};
    static inline const DvName HACKNSLASH_BATTLE_ENEMY_LOST{"HACKNSLASH_BATTLE_ENEMY_LOST"};
    static inline const DvName HACKNSLASH_BATTLE_ENEMY_RETURN2POOL{"HACKNSLASH_BATTLE_ENEMY_RETURN2POOL"};
    static inline const DvName HACKNSLASH_BATTLE_BOSS_START{"HACKNSLASH_BATTLE_BOSS_START"};
    static inline const DvName HACKNSLASH_BATTLE_BOSS_HP_UPDATE{"HACKNSLASH_BATTLE_BOSS_HP_UPDATE"};
    static inline const DvName HACKNSLASH_BATTLE_BOSS_DIE{"HACKNSLASH_BATTLE_BOSS_DIE"};
    static inline const DvName HACKNSLASH_BATTLE_BOSS_END{"HACKNSLASH_BATTLE_BOSS_END"};
    static inline const DvName HACKNSLASH_BUILDING_SPAWN_COMPLETE{"HACKNSLASH_BUILDING_SPAWN_COMPLETE"};
    static inline const DvName HACKNSLASH_BUILDING_PLAYER_WALKIN{"HACKNSLASH_BUILDING_PLAYER_WALKIN"};
    static inline const DvName HACKNSLASH_BUILDING_PLAYER_WALKOUT{"HACKNSLASH_BUILDING_PLAYER_WALKOUT"};

    // Animation events
    static inline const DvName ANIMATION_EVENT_COMBO_RESET{"ANIMATION_EVENT_COMBO_RESET"};
    static inline const DvName ANIMATION_EVENT_TRIGGER_PLAYER_ATKPARTICLE{"ANIMATION_EVENT_TRIGGER_PLAYER_ATKPARTICLE"};
    static inline const DvName ANIMATION_EVENT_TRIGGER_PLAYER_SPATKSTART{"ANIMATION_EVENT_TRIGGER_PLAYER_SPATKSTART"};
    static inline const DvName ANIMATION_EVENT_TRIGGER_PLAYER_SPATKEFFECT{"ANIMATION_EVENT_TRIGGER_PLAYER_SPATKEFFECT"};
    static inline const DvName ANIMATION_EVENT_TRIGGER_PLAYER_SPATKSPHERE{"ANIMATION_EVENT_TRIGGER_PLAYER_SPATKSPHERE"};
    static inline const DvName ANIMATION_EVENT_TRIGGER_PLAYER_SPATKEND{"ANIMATION_EVENT_TRIGGER_PLAYER_SPATKEND"};
    static inline const DvName ANIMATION_EVENT_TRANSFORM_FINISHED{"ANIMATION_EVENT_TRANSFORM_FINISHED"};

    // AR tracking
    static inline const DvName AR_CAMERA_READY{"AR_CAMERA_READY"};
    static inline const DvName AR_TARGET_MESSAGE{"AR_TARGET_MESSAGE"};
    static inline const DvName AR_TRACKING_LOST{"AR_TRACKING_LOST"};
    static inline const DvName AR_TRACKING_FOUND{"AR_TRACKING_FOUND"};

    // Chain reaction
    static inline const DvName VEXORCHAIN_GAMESTATE_REACHEND{"VEXORCHAIN_GAMESTATE_REACHEND"};
    static inline const DvName VEXORCHAIN_GAMESTATE_CHANGED{"VEXORCHAIN_GAMESTATE_CHANGED"};
    static inline const DvName VEXORCHAIN_PIECE_ISUSED{"VEXORCHAIN_PIECE_INPOSITION"};
    static inline const DvName VEXORCHAIN_PIECE_CANDRAG{"VEXORCHAIN_PIECE_CANDRAG"};

    // Racing
    static inline const DvName RACING_CAR_SELECTED{"RACING_CAR_SELECTED"};
    static inline const DvName RACING_READY{"RACING_READY"};
    // The end is declared before the start, so its id is the lower one when both are first
    // interned here. Comparing these names with < follows this layout and says nothing about the
    // course of a race.
    static inline const DvName RACING_END{"RACING_END"};
    static inline const DvName RACING_START{"RACING_START"};
    static inline const DvName RACING_RESULT{"RACING_RESULT"};
    static inline const DvName RACING_UPDATE_CALORIE{"RACING_UPDATE_CALORIE"};
    static inline const DvName RACING_UPDATE_TIME{"RACING_UPDATE_TIME"};

    // Items
    static inline const DvName GAMEMANAGER_ITEM_REGISTER{"GAMEMANAGER_ITEM_REGISTER"};
    static inline const DvName GAMEMANAGER_ITEM_PICKUP{"GAMEMANAGER_ITEM_PICKUP"};
    static inline const DvName GAMEMANAGER_ITEM_HEAL{"GAMEMANAGER_ITEM_HEAL"};
    static inline const DvName GAMEMANAGER_ITEM_ATK{"GAMEMANAGER_ITEM_ATK"};
    static inline const DvName GAMEMANAGER_ITEM_DEF{"GAMEMANAGER_ITEM_DEF"};

    // Pose, dance, pump-up and hill race
    static inline const DvName VEXORPOSE_CHANGE_POSE{"VEXORPOSE_CHANGE_POSE"};
    static inline const DvName VEXORPOSE_POSE_DONE{"VEXORPOSE_POSE_DONE"};
    static inline const DvName VEXORDANCE_GAMESTATE_CHANGED{"VEXORDANCE_GAMESTATE_CHANGED"};
    static inline const DvName VEXORPUMPUP_CHANGEUI_STATE{"VEXORPUMPUP_CHANGEUI_STATE"};
    static inline const DvName VEXORPUMPUP_POINTSCORE{"VEXORPUMPUP_POINTSCORE"};
    static inline const DvName VEXORHILL_SPAWN_PARTICLE{"VEXORHILL_SPAWN_PARTICLE"};

    /// One constant: its member name and its value.
    struct Entry {
        // A view, not a copy: the characters must outlive the entry, as a string literal's do. It
        // can differ from value.Text(), for instance DISABLE_MOVEMENT beside PAUSE_MOVEMENT.
        std::string_view member;
        DvName value;
    };
    // Must match the constants above, group by group 12 + 14 + 19 + 7 + 6 + 46 + 7 + 4 + 4 + 7 + 5
    // + 6 = 137, and change whenever one is added or removed. Too many initialisers for an array
    // of this size do not compile, but too few do, and leave trailing entries with an empty member
    // and the empty name.
    static constexpr std::size_t kCount = 137;

    /// Every constant, in declaration order.
    static const std::array<Entry, kCount>& All();
};

}  // namespace vexor
