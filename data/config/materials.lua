-- The scraping materials of props: the "Material" number of a prop table record
-- (config/props). While a prop of a material other than 0 is pushed along, it is a
-- source of that material's pushing loop in the push challenge; the loop's entry of
-- config/audio is chosen by the ground the pushing car is on.
-- The level loader keeps this script cached for the whole level.
Materials = {
  [0] = { name = "none" },
  [1] = { name = "wood", tarmac = "pushWoodTarmac", gravel = "pushWoodGravel", ice = "pushWoodIce" },
  [2] = { name = "metal", tarmac = "pushMetalTarmac", gravel = "pushMetalGravel", ice = "pushMetalIce" },
  [3] = { name = "rubber", tarmac = "pushRubberTarmac", gravel = "pushRubberGravel", ice = "pushRubberIce" },
  [4] = { name = "plastic", tarmac = "pushPlasticTarmac", gravel = "pushPlasticGravel", ice = "pushPlasticIce" },
}
