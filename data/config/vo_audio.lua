-- Voice-over events. CoolDownTime is the gap after every line (seconds);
-- DefaultProbablity (percent) the chance of an event without its own "probability".
-- An event table: rootDir (folder under audio/VO/<language>/), priority, probability
-- (percent, 1..100), coolDownTime (seconds), and either resource (one line) or
-- AssetPool (a list of { resource = ... }, or Opt1 / Opt2 lists, one drawn per level).
-- Keys of the driver tables are the event keys with the driver letter (G, B, Y, R)
-- and, for the stage lines, the stage digit.
VoAudio = {
  CoolDownTime = 0.5,
  DefaultProbablity = 70,
  FrontEnd = {
    VOGOS1 = { rootDir = "frontend", resource = "VOGOS1" },
    VOGOS2 = { rootDir = "frontend", resource = "VOGOS2" },
    VOGOS3 = { rootDir = "frontend", resource = "VOGOS3" },
    VOGOS4 = { rootDir = "frontend", resource = "VOGOS4" },
    VOGOS5 = { rootDir = "frontend", resource = "VOGOS5", priority = 1 },
  },
  GreenDriver = {
    VOGNIGW = { rootDir = "green", priority = 1, coolDownTime = 8,
                AssetPool = { Opt1 = { { resource = "VOGNIGW_1" }, { resource = "VOGNIGW_2" } },
                              Opt2 = { { resource = "VOGNIGW_3" } } } },
    VOGNIGTC = { rootDir = "green", probability = 40, coolDownTime = 5,
                 AssetPool = { { resource = "VOGNIGTC_1" }, { resource = "VOGNIGTC_2" } } },
    VOGNIGSM = { rootDir = "green", probability = 100, resource = "VOGNIGSM_1" },
    VOGNIGCU = { rootDir = "green", coolDownTime = 3, resource = "VOGNIGCU_1" },
    VOGNIGBC = { rootDir = "green" },
    VOGNIGRW = { rootDir = "green", priority = 2, probability = 100, resource = "VOGNIGRW_1" },
    VOGNIGRF = { rootDir = "green", priority = 2, probability = 100, resource = "VOGNIGRF_1" },
    VOGNST1 = { rootDir = "green", priority = 3, probability = 100, resource = "VOGNST1" },
    VOGNST2 = { rootDir = "green", priority = 3, probability = 100, resource = "VOGNST2" },
    VOGNSTS = { rootDir = "green", priority = 3, probability = 100, resource = "VOGNSTS" },
  },
  BlueDriver = {
    VOBNIGW = { rootDir = "blue", priority = 1, resource = "VOBNIGW_1" },
    VOBNIGRW = { rootDir = "blue", priority = 2, probability = 100, resource = "VOBNIGRW_1" },
    VOBNST1 = { rootDir = "blue", priority = 3, probability = 100, resource = "VOBNST1" },
  },
  YellowDriver = {
    VOYNIGW = { rootDir = "yellow", priority = 1, resource = "VOYNIGW_1" },
    VOYNIGRW = { rootDir = "yellow", priority = 2, probability = 100, resource = "VOYNIGRW_1" },
    VOYNST1 = { rootDir = "yellow", priority = 3, probability = 100, resource = "VOYNST1" },
  },
  RedDriver = {
    VORNIGW = { rootDir = "red", priority = 1, resource = "VORNIGW_1" },
    VORNIGRW = { rootDir = "red", priority = 2, probability = 100, resource = "VORNIGRW_1" },
    VORNST1 = { rootDir = "red", priority = 3, probability = 100, resource = "VORNST1" },
  },
}
