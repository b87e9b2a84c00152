// Holds the tests' precompiled header; nothing else.
