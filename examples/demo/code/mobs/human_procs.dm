/mob/human/proc/heal(amount)
	health = min(health + amount, 100)
