-- Malformed on purpose: values outside every limit, held to the limits.
Scene = {
  { Max_Particles = -5, PreTick_Time = 1e9, Colours_Used = 0, UV_Cell_Grid = "0 0", Emit_Shape = 9 },
  { Max_Particles = 1e9, Colours_Used = 99 },
}
