#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

/// "Login_Scene": the user-name and birth-date forms with their OK and skip buttons, the question panel over
/// them, the scene's information window and change-scene curtain, and the "LoginManager". Paths a player (or a journey)
/// uses:
/// - "Canvas/Forms/RegisterUserName/UserNameInput", "Canvas/Forms/RegisterAge/MonthInput",
///   "Canvas/Forms/RegisterAge/YearInput": the input fields;
/// - "Canvas/Forms/OK" and "Canvas/Forms/Lewati": the forms' OK and skip;
/// - "Canvas/InfoPanel/Panel/Question": the panel's text; "Canvas/InfoPanel/Panel/OK" and
///   "Canvas/InfoPanel/Panel/Cancel": its buttons.
void BuildLoginScene(engine::Runtime& runtime);

}  // namespace vexor
