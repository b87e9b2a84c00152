Props = { a = { Density = -5, HasOffset = true, Offset = { 1, "x" }, Drivable = false, LightColour = 3, HasLight = 1 } }
