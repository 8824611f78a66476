# Counts the cubes' contacts with the ball while the benchmark times its frames.
extends Node

var ball
var counting = false
var with_ball = 0


func heard(body):
	if counting and body == ball:
		with_ball += 1
