/world
	name = WORLD_NAME
	view = 7

#include "../mobs/human_procs.dm"
