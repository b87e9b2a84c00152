-- Version of the data set, shown by the game and checked against saves.
Version = "0.1.0"
