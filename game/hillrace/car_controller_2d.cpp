/*
 * Drives a two-wheeled side-view car. Update turns the horizontal axis into `movement` and the
 * tilt flags, and FixedUpdate applies them as wheel motor speed and, once a jump has lasted long
 * enough, as torque on the body. The run ends through End or through a RACING_RESULT from
 * elsewhere; both set `isGameOver` and freeze the car through Stop.
 */
#include "game/hillrace/car_controller_2d.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/physics/wheel_joint_2d.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/hillrace/ground_check.h"

namespace vexor {

namespace {
// A source that is already playing is left alone, so repeated calls do not restart its clip.
void Play(engine::AudioSource* source) {
    if (source && source->clip() && !source->isPlaying()) source->Play();
}
void Silence(engine::AudioSource* source) {
    if (source && source->isPlaying()) source->Stop();
}
engine::Rigidbody2D* WheelBody(engine::WheelJoint2D* wheel) {
    return wheel ? wheel->connectedBody() : nullptr;
}
}  // namespace

void CarController2D::Awake() {
    if (!body) body = gameObject().GetComponent<engine::Rigidbody2D>();
    if (body && COM) {
        // The local position is relative to COM's parent, so COM should sit directly under the
        // body's object.
        const engine::Vec3 local = COM->localPosition();
        body->SetCenterOfMass({local.x, local.y});
    }
}

void CarController2D::OnEnable() {
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&CarController2D::OnRacingResult>(this),
                                                 DvMessageCenter::RACING_RESULT);
}

void CarController2D::OnDisable() {
    DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&CarController2D::OnRacingResult>(this),
                                                    DvMessageCenter::RACING_RESULT);
}

// Folds the accumulated rotation into -180 to 180, so that full flips do not count: 390 becomes 30
// and 350 becomes -10.
float CarController2D::RollAngle() const {
    if (!body) return 0;
    return static_cast<float>(std::remainder(static_cast<double>(body->rotation()), 360.0));
}

void CarController2D::Update() {
    if (isActive) {
        // Posted on every frame while the car is active, so observers have to cope with repeats.
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::RACING_START, this);
        const auto* axes = runtime().FindService<engine::VirtualAxes>();
        movement = axes ? axes->GetAxis("Horizontal") : 0.0f;
        frontRot = movement > 0;
        rearRot = movement < 0;
        // Only a fully pressed axis counts: 0.8 still leaves the engine idling. `isPlayAudio`
        // limits the switch to the frames where this changes.
        const bool full = movement == 1.0f || movement == -1.0f;
        if (full && !isPlayAudio)
            EngineSound(true);
        else if (!full && isPlayAudio)
            EngineSound(false);
    }
    isGrounded = (rearGround && rearGround->isGrounded) || (frontGround && frontGround->isGrounded);
    // `armingPending_` keeps later airborne frames from starting a second arming routine.
    if (!isGrounded && isToggleRotate && !armingPending_) {
        armingPending_ = true;
        arming_ = StartRoutine(ArmAirRotation());
    }
}

// Swaps the two flags after the delay, which allows torque in FixedUpdate; landing swaps them back
// for the next jump.
engine::Routine CarController2D::ArmAirRotation() {
    co_await engine::WaitForSeconds(kAirArmSeconds);
    armingPending_ = false;
    isReadytoRotate = true;
    isToggleRotate = false;
}

void CarController2D::EngineSound(bool on) {
    isPlayAudio = on;
    if (on) {
        Play(skidClip);
        Play(EngineOn);
        Silence(EngineIdle);
    } else {
        Silence(skidClip);
        Silence(EngineOn);
        Play(EngineIdle);
    }
}

void CarController2D::Drive(engine::WheelJoint2D* wheel, bool on, float motorSpeed) {
    if (!wheel) return;
    wheel->SetUseMotor(on);
    if (on) wheel->SetMotor({motorSpeed, kMaxMotorTorque});
}

void CarController2D::FixedUpdate() {
    if (isGameOver) return;
    const bool driving = movement != 0;
    float motorSpeed = movement * speed;
    const float roll = RollAngle();
    // Slopes from 15 to 50 degrees inclusive add the boost. Without input it has no effect,
    // because Drive ignores the speed when the motor is off.
    if (roll >= 15 && roll <= 50) motorSpeed += kClimbBoost;
    Drive(rearWheel, driving, motorSpeed);
    Drive(frontWheel, driving, motorSpeed);

    if (isReadytoRotate && body) {
        if (frontRot) body->AddTorque(-kAirTorque);
        if (rearRot) body->AddTorque(kAirTorque);
        if (isGrounded) {
            isReadytoRotate = false;
            isToggleRotate = true;
        }
    } else if (isGrounded && armingPending_) {
        // Landed before the tilt was armed: the next jump arms afresh.
        StopRoutine(arming_);
        armingPending_ = false;
    }

    // The 3D wheels copy the turn of the physics wheels around z, and stop following once the game
    // is over.
    if (rear3DWheel)
        if (const auto* wheel = WheelBody(rearWheel)) rear3DWheel->SetEulerAngles({0, 0, wheel->rotation()});
    if (front3DWheel)
        if (const auto* wheel = WheelBody(frontWheel)) front3DWheel->SetEulerAngles({0, 0, wheel->rotation()});
}

void CarController2D::OnTriggerEnter2D(engine::Collider2D& other) {
    if (other.gameObject().CompareTag("Finish")) End(true);
}

void CarController2D::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (collision.gameObject().CompareTag("Rock")) End(false);
}

void CarController2D::Overturned() {
    End(false);
}

// The first outcome stands, since later calls return at once. `isGameOver` is set before the post
// because this car also observes RACING_RESULT, and its own handler then just repeats Stop.
void CarController2D::End(bool win) {
    if (isGameOver) return;
    isGameOver = true;
    isWin = win;
    Stop();
    if (win) {
        Silence(skidClip);
        Silence(EngineOn);
        isPlayAudio = false;
        Play(EngineIdle);
    }
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::RACING_RESULT, this, DvPayload(win));
}

// Clearing `isActive` keeps Update from reading the axis again and overwriting `movement`. The
// wheels are separate bodies, so they are halted along with the chassis; being kinematic, none of
// them reacts to gravity or forces any more.
void CarController2D::Stop() {
    isActive = false;
    movement = 0;
    frontRot = rearRot = false;
    Drive(rearWheel, false, 0);
    Drive(frontWheel, false, 0);
    for (engine::Rigidbody2D* b : {body, WheelBody(rearWheel), WheelBody(frontWheel)}) {
        if (!b) continue;
        b->SetVelocity({0, 0});
        b->SetAngularVelocity(0);
        b->SetIsKinematic(true);
    }
}

// Freezes the car for a result posted by any sender. The payload is not read, so `isWin` keeps its
// value.
void CarController2D::OnRacingResult(DvSender, const DvPayload&) {
    isGameOver = true;
    Stop();
}

}  // namespace vexor
