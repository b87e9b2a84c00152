Props = { crate = { Model = "props/crate", BreakForce = 40, Mass = 10 }, tokensm = { }, mine = { Type = 1, Points = 1e12 } }
tokenLimits = { TotalTokensInGame = 10, TotalSecretTokensInGame = 2 }
