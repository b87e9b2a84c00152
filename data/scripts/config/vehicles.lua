-- Handling parameters of the sample vehicles, one table per vehicle id.
-- Speeds in mph, angles in degrees, times in seconds.

SaveTime = "2026-12-12 19:00"

carParams = {
	-- A rear-biased road car: five forward gears, firm springs.
	quontel = {
		Mass = 1200,
		RI_BoxWidth = 1.9, RI_BoxHeight = 0.9, RI_BoxLength = 4.2,
		CentreOfMassY = 0.2, YawInertia = 1.0, YawInertiaEbrak = 0.6,

		SteerOnset = 0.2, SteerAt20 = 32, SteerAt100 = 7, SteerDriftExtra = 12,
		AirSteer = 2.5, AirSteerTorque = 4, AirPitch = 2.5, AirPitchTorque = 4, AirRoll = 2.5, AirRollTorque = 4,

		ForwardGrip = 12.5, ChassisGrip = 1000,
		LatGripF = 360, LatGripB = 340, LatGripDriftF = 220, LatGripDriftR = 160,
		CounterSteerAid = 1.2, GripDonut = 120, GripBrake = 300, GripLiftOff = 320, GripSlipCone = 0.3,
		EbrakeOnset = 0.1, EbrakeRelease = 0.3, AutoDriftAng = 25, RearDrive = 0.6, SkidSpeedup = 0.5,
		LatSmoothing = 0.1, LatEqualisation = 0.2, DriftThreshold = 0.33, MobileDriftAng = 0.6,

		AutoSteerActive = 0.5, AutoSteerPassive = 0.2, AutoSteerPost = 0.3, AutoBrakeMph = 70,
		BrakeForNodes = 0, NodeGrow = 1,

		DirtGrip = 0.8, DirtSlow = 2, DirtBump = 0.15, DirtBog = 0.1,
		DirtRoadGrip = 0.9, DirtRoadSlow = 1, DirtRoadBump = 0.05,
		MetalGrip = 0.9,
		SnowGrip = 0.5, SnowSlow = 3, SnowBump = 0.1, SnowBog = 0.3,
		SnowRoadGrip = 0.6, SnowRoadSlow = 1,
		IceGrip = 0.25, IceSlow = 0.5,
		WetGrip = 0.7,
		DustGrip = 0.8, DustSlow = 1.5, DustBump = 0.1,
		SandGrip = 0.6, SandSlow = 4, SandBump = 0.2, SandBog = 0.6,
		SandRoadGrip = 0.75, SandRoadSlow = 2, SandRoadBump = 0.1, SandRoadSandBog = 0.3,
		GravelGrip = 0.8, GravelSlow = 1.5, GravelBump = 0.2,
		MudGrip = 0.5, MudSlow = 5, MudBump = 0.2, MudBog = 0.8,
		OilGrip = 0.2,
		HazardGrip = 1.0,
		BoostGrip = 1.0,

		Gravity = 25, SuspStiffness = 40, SuspDamping = 5,
		SelfRighting = 3, EnablePitchSRT = 1, EnableRollSRT = 1, SelfSteering = 15,
		WheelTravelPhys = 0.4, WheelTravelTop = 0.15, WheelTravelBot = -0.15,
		["Draw RI Box"] = 0,
		BrakeSlow = 14, EbrakeSlow = 6, GroundSlow = 1, GroundSlowInc = 0.2, SlopeClimb = 0.5,
		MagicGripSpeedFull = 40, MagicGripSpeedOff = 20,

		GearChangeGap = 0.2,
		TimeRev = 3, TopSpeedRev = -25,
		Time1 = 2.5, TopSpeed1 = 40,
		Time2 = 3, TopSpeed2 = 65,
		Time3 = 3.5, TopSpeed3 = 90,
		Time4 = 4.5, TopSpeed4 = 112,
		Time5 = 6, TopSpeed5 = 130,

		TurnLeanBlendCenter = 0.5, TurnLeanBlendRange = 1.0,

		Strength = 1, RPMMin = 900, RPMMax = 7000, Health = 100,
		FakeRollFactor = 20, FakePitchFactor = 10, DriftAi = 0.5,
		Restitution = 0.1, RestitutionDamage = 0.3, BodyFriction = 0.5, ShowDriver = 1,
		HopStrength = 0, AirCollisionSensitivity = 1, CollisionSensitivity = 1,
		BoostPercent = 0.5, ExplosionPercent = 1,
	},

	-- A light trail bike: four gears, soft springs, long travel, body lean.
	trusk = {
		Mass = 260,
		RI_BoxWidth = 0.8, RI_BoxHeight = 1.1, RI_BoxLength = 2.1,
		CentreOfMassY = 0.35, YawInertia = 0.8, YawInertiaEbrak = 0.5,

		SteerOnset = 0.15, SteerAt20 = 38, SteerAt100 = 9, SteerDriftExtra = 8,
		AirSteer = 3, AirSteerTorque = 3, AirPitch = 3, AirPitchTorque = 3, AirRoll = 0, AirRollTorque = 0,

		ForwardGrip = 12.5, ChassisGrip = 1000,
		LatGripF = 320, LatGripB = 300, LatGripDriftF = 200, LatGripDriftR = 150,
		CounterSteerAid = 1.0, GripDonut = 100, GripBrake = 280, GripLiftOff = 300, GripSlipCone = 0.2,
		EbrakeOnset = 0.1, EbrakeRelease = 0.25, AutoDriftAng = 20, RearDrive = 1.0, SkidSpeedup = 0.3,
		LatSmoothing = 0.1, LatEqualisation = 0.1, DriftThreshold = 0.33, MobileDriftAng = 0.5,

		AutoSteerActive = 0.4, AutoSteerPassive = 0.2, AutoSteerPost = 0.2, AutoBrakeMph = 60,
		BrakeForNodes = 0, NodeGrow = 1,

		DirtGrip = 0.9, DirtSlow = 1, DirtBump = 0.2,
		DirtRoadGrip = 0.95, DirtRoadSlow = 0.5,
		SnowGrip = 0.5, SnowSlow = 2, SnowBog = 0.2,
		IceGrip = 0.25,
		SandGrip = 0.7, SandSlow = 3, SandBog = 0.4, SandRoadSandBog = 0.2,
		GravelGrip = 0.85, GravelBump = 0.2,
		MudGrip = 0.6, MudSlow = 3, MudBog = 0.5,
		OilGrip = 0.2,

		Gravity = 25, SuspStiffness = 25, SuspDamping = 4,
		SelfRighting = 4, EnablePitchSRT = 1, EnableRollSRT = 1, SelfSteering = 12,
		WheelTravelPhys = 0.6, WheelTravelTop = 0.25, WheelTravelBot = -0.25,
		BrakeSlow = 12, EbrakeSlow = 5, GroundSlow = 1, GroundSlowInc = 0.2, SlopeClimb = 0.8,
		MagicGripSpeedFull = 35, MagicGripSpeedOff = 15,

		GearChangeGap = 0.15,
		TimeRev = 2, TopSpeedRev = -10,
		Time1 = 2, TopSpeed1 = 35,
		Time2 = 2.5, TopSpeed2 = 60,
		Time3 = 3.5, TopSpeed3 = 85,
		Time4 = 5, TopSpeed4 = 100,

		LeanWeightPitchForward = 2, LeanWeightPitchBackward = 2, LeanWeightRollLeft = 1.5, LeanWeightRollRight = 1.5,
		LeanControlPitMultiplier = 1, LeanControlRolMultiplier = 1, LeanControlLeftYaw = 0.5, LeanControlRightYaw = 0.5,
		LeanWeightKickPitchForward = 4, LeanWeightKickPitchBackward = 4, LeanWeightKickRollLeft = 3, LeanWeightKickRollRight = 3,
		NoseTailStandHelpAmount = 0.5, SkiiHelpAmount = 0.5,
		TurnLeanBlendCenter = 0.5, TurnLeanBlendRange = 1.0,

		Strength = 0.6, RPMMin = 1200, RPMMax = 9500, Health = 60,
		FakeRollFactor = 30, FakePitchFactor = 8, DriftAi = 0.3,
		Restitution = 0.05, RestitutionDamage = 0.2, BodyFriction = 0.5, ShowDriver = 1,
		HopStrength = 6, AirCollisionSensitivity = 1.2, CollisionSensitivity = 1.2,
		BoostPercent = 0.4, ExplosionPercent = 1.2,
	},
}

-- The jet car: the road car's handling with its own mass and box, and one set per
-- wing state as the events name them (wings up, wings down, one wing up, one wing
-- down, no wings). Wings that are out add grip and air control.
local function withChanges(base, changes)
	local t = {}
	for k, v in pairs(base) do t[k] = v end
	for k, v in pairs(changes) do t[k] = v end
	return t
end

carParams.skyvrolt = withChanges(carParams.quontel, {
	Mass = 1100, RI_BoxWidth = 1.8, RI_BoxHeight = 0.8, RI_BoxLength = 4.6, TopSpeed5 = 150,
})
carParams.skyvrolt_up = withChanges(carParams.skyvrolt, {})
carParams.skyvrolt_down = withChanges(carParams.skyvrolt, {
	AirPitch = 4, AirRoll = 4, LatGripF = 390, LatGripB = 370, Gravity = 20,
})
carParams.skyvrolt_one_up = withChanges(carParams.skyvrolt, { LatGripF = 340, SelfSteering = 10 })
carParams.skyvrolt_one_down = withChanges(carParams.skyvrolt_down, { LatGripB = 330, SelfSteering = 10 })
carParams.skyvrolt_none = withChanges(carParams.skyvrolt, { AirPitch = 2, AirRoll = 2, LatGripF = 330 })

-- The hatchback body's row (the default car, data/vehicles/hbz.kit): the road car's
-- handling in its shorter, taller, lighter box.
carParams.hbz = withChanges(carParams.quontel, {
	Mass = 1000, RI_BoxWidth = 1.8, RI_BoxHeight = 1.2, RI_BoxLength = 3.8, TopSpeed5 = 120,
})

-- The other cars of the vehicle select (and the simple menu's yellow hatchback "hbz_y")
-- share a body of the four above (their kits name it as "base"), and they drive as
-- that body does: each takes the row of its body.
local sharedBodies = {
	quontel = { "kq9", "vorgatg", "qwv", "yorrel", "swevel", "vorgatb", "ventso", "vorgaty", "mokra1", "vorgatr" },
	trusk = { "kelvo", "plisset", "brevik", "frennik", "zepna" },
	skyvrolt = { "vandril", "dunmo", "hopsca" },
	hbz = { "kvando", "Grumbo", "zt77", "hbz_y" },
}
for body, ids in pairs(sharedBodies) do
	for _, id in ipairs(ids) do
		carParams[id] = withChanges(carParams[body], {})
	end
end
