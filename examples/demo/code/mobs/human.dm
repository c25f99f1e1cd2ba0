/mob/human
	name = "human"
	var/health = 100

#include "human_procs.dm"
