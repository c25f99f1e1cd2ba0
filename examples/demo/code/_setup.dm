// Global settings
#define WORLD_NAME "Demo"
#define TICK_LAG 0.5
