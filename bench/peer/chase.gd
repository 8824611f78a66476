# N cubes chasing a rolling ball over a navigation mesh on a 40 m floor, with contacts: the same
# physical work as bench_frame's BM_EnginePhysicalWork, as a Godot developer would write it.
#   godot3-server --path bench/peer --fixed-fps 60 -s chase.gd --cubes=N [--frames=K]
# Prints one JSON line: the mean wall time of the K timed frames after 240 settling frames, the ball's
# lowest and highest centre and the cube-ball contacts of the timed frames.
extends SceneTree

const FLOOR_SIDE = 40.0
const SETTLE_FRAMES = 240
const CUBE_SPEED = 3.5      # [m/s] the crowd agents' top speed
const TORQUE = 5.0          # the joystick's torque on the ball
const SPIN_CAP = 5.0        # [rad/s] as in the physical-work benchmark: the ball rolls inside the floor

var cubes_wanted = 12
var timed_frames = 600
var nav
var ball
var cubes = []
var t = 0.0
var frame = 0
var started_usec = 0
var chase_usec = 0  # of the timed frames, in the script's chase loop (paths and moves)
var lowest = 1e9
var highest = -1e9
var contacts


func _initialize():
	for a in OS.get_cmdline_args():
		if a.begins_with("--cubes="):
			cubes_wanted = int(a.substr(8, -1))
		elif a.begins_with("--frames="):
			timed_frames = int(a.substr(9, -1))
	var world = Spatial.new()
	root.add_child(world)

	# The walkable floor, its edge pulled in by the agents' radius as Recast erodes it.
	nav = Navigation.new()
	world.add_child(nav)
	var mesh = NavigationMesh.new()
	var h = FLOOR_SIDE / 2 - 0.5
	mesh.set_vertices(PoolVector3Array([Vector3(-h, 0, -h), Vector3(h, 0, -h), Vector3(h, 0, h), Vector3(-h, 0, h)]))
	mesh.add_polygon(PoolIntArray([0, 1, 2, 3]))
	var instance = NavigationMeshInstance.new()
	instance.navmesh = mesh
	nav.add_child(instance)

	# The floor's slab (layer 1, with the ball).
	var floor_body = StaticBody.new()
	floor_body.physics_material_override = PhysicsMaterial.new()
	floor_body.physics_material_override.friction = 0.6
	var slab = CollisionShape.new()
	slab.shape = BoxShape.new()
	slab.shape.extents = Vector3(FLOOR_SIDE / 2, 0.5, FLOOR_SIDE / 2)
	floor_body.add_child(slab)
	floor_body.translation = Vector3(0, -0.5, 0)
	world.add_child(floor_body)

	# The player's ball: 1 kg, radius 0.5 m, friction 1, swept against tunnelling.
	ball = RigidBody.new()
	ball.mass = 1
	ball.physics_material_override = PhysicsMaterial.new()
	ball.physics_material_override.friction = 1.0
	ball.linear_damp = 0.0
	ball.angular_damp = 0.05
	ball.continuous_cd = true
	ball.can_sleep = false
	var sphere = CollisionShape.new()
	sphere.shape = SphereShape.new()
	sphere.shape.radius = 0.5
	ball.add_child(sphere)
	ball.translation = Vector3(0, 0.5, 0)
	world.add_child(ball)

	contacts = preload("res://contacts.gd").new()
	contacts.ball = ball
	world.add_child(contacts)

	# The cubes: trigger volumes on layer 2 that feel the ball and the floor and not each other.
	for i in range(cubes_wanted):
		var cube = Area.new()
		cube.collision_layer = 2
		cube.collision_mask = 1
		cube.monitorable = false
		var box = CollisionShape.new()
		box.shape = BoxShape.new()
		box.shape.extents = Vector3(0.5, 0.5, 0.5)
		cube.add_child(box)
		cube.translation = start_of(i, cubes_wanted)
		cube.connect("body_entered", contacts, "heard")
		cube.connect("body_exited", contacts, "heard")
		world.add_child(cube)
		cubes.append(cube)


# Cube i of n starts on a disc of radius 6 to 18 round the ball, as in the engine's benchmark.
func start_of(i, n):
	var r = 6 + 12 * sqrt((i + 0.5) / n)
	var a = 2.39996323 * i
	return Vector3(r * cos(a), 0.5, r * sin(a))


func _iteration(delta):
	# The spin cap of the step before, then the joystick's torque for this step.
	var w = ball.angular_velocity
	if w.length() > SPIN_CAP:
		ball.angular_velocity = w * (SPIN_CAP / w.length())
	var move = Vector3(cos(t * 0.3), 0, sin(t * 0.3))
	ball.apply_torque_impulse(Vector3(move.z, 0, -move.x) * TORQUE * delta)
	return false


func _idle(delta):
	var chase_from = OS.get_ticks_usec()
	var at = ball.translation
	var goal = Vector3(at.x, 0, at.z)
	for cube in cubes:
		var p = cube.translation
		var from = Vector3(p.x, 0, p.z)
		var path = nav.get_simple_path(from, goal, true)
		if path.size() >= 2:
			var to = path[1] - from
			to.y = 0
			var d = to.length()
			if d > 1e-4:
				var step = min(d, CUBE_SPEED * delta)
				var next = from + to * (step / d)
				cube.transform = Transform(Basis(Vector3.UP, atan2(to.x, to.z)), Vector3(next.x, 0.5, next.z))
	if frame >= SETTLE_FRAMES:
		chase_usec += OS.get_ticks_usec() - chase_from
	t += delta
	frame += 1
	if frame == SETTLE_FRAMES:
		started_usec = OS.get_ticks_usec()
		contacts.counting = true
	elif frame > SETTLE_FRAMES:
		lowest = min(lowest, at.y)
		highest = max(highest, at.y)
	if frame == SETTLE_FRAMES + timed_frames:
		var spent = OS.get_ticks_usec() - started_usec
		var pairs = 0
		for cube in cubes:
			pairs += cube.get_overlapping_bodies().size()
		print(JSON.print({"cubes": cubes_wanted, "frames": timed_frames, "frame_us": float(spent) / timed_frames,
				"chase_us": float(chase_usec) / timed_frames,
				"ball_lowest_y": lowest, "ball_highest_y": highest, "ball_contacts": contacts.with_ball, "pairs": pairs}))
		quit()
	return false
