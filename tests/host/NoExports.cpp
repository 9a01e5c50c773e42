// A shared library that is not a module: it lacks gameInit and newAIModule.
extern "C" int notAModule() { return 1; }
