"""The machinery of the module: loads the shared library and makes one class per engine object,
with one method per flat function, from the table that the build writes (_table.py).

Every C parameter type of the table is turned into a ctypes type and a check of what Python passes:
numbers are range-checked, texts encoded, objects checked for their class and for being alive,
memory blocks copied into memory whose lifetime matches what the callee does with it. Nothing a
caller passes reaches the library unless it is a value the C declaration allows.
"""

import array
import ctypes
import enum
import inspect
import operator
import os
import threading
import weakref

from . import _library, _table

try:
    import numpy as _numpy
except ImportError:
    _numpy = None


def _load_library():
    here = os.path.dirname(os.path.abspath(__file__))
    beside = os.path.normpath(os.path.join(here, _library.LIBDIR_FROM_PACKAGE, _library.SONAME))
    reasons = []
    # The library installed with this package first, then wherever the dynamic loader finds the SONAME.
    for name in (beside, _library.SONAME):
        try:
            return ctypes.CDLL(name)
        except OSError as error:
            reasons.append(str(error))
    raise ImportError("cantabo: cannot load %s: %s" % (_library.SONAME, "; ".join(reasons)))


_lib = _load_library()


# ---- Memory the callee frees with array delete ----

def _array_new():
    """operator new[] (nothrow) of the C++ runtime the library uses, so that a block handed over to
    the engine is freed by it with the matching delete[]."""
    nothrow = ctypes.c_char.in_dll(_lib, "_ZSt7nothrow")
    mangled = "_ZnamRKSt9nothrow_t" if ctypes.sizeof(ctypes.c_size_t) == 8 else "_ZnajRKSt9nothrow_t"
    new = getattr(_lib, mangled)
    new.restype = ctypes.c_void_p
    new.argtypes = (ctypes.c_size_t, ctypes.c_void_p)
    nothrow_address = ctypes.addressof(nothrow)

    def allocate(size_bytes):
        address = new(max(size_bytes, 1), nothrow_address)
        if not address:
            raise MemoryError("cannot allocate %d bytes" % size_bytes)
        return address
    return allocate


_new_array = _array_new()


# ---- Errors ----

_RESULT_NAMES = {}  # code -> name, filled from the named constants below


class Error(Exception):
    """A call returned a result code other than NO_ERROR: the `code`, its `name` and `text` (the
    engine's message), and the C `function` that returned it."""

    def __init__(self, function, code):
        self.function = function
        self.code = code
        self.name = _RESULT_NAMES.get(code, "OTHER_ERROR")
        self.text = _result_text(code)
        super().__init__("%s: %s (%d): %s" % (function, self.name, code, self.text))


def _returns_result_code(function_name):
    # An int result is a result code, except for queries (get..., is..., count...), which return
    # their value.
    return not function_name.startswith(("get", "is", "count"))


# ---- Arguments ----

class _Call:
    """What one call needs beyond its arguments: memory to keep alive during the call, and memory that
    the object keeps after it."""
    __slots__ = ("temporary", "kept")

    def __init__(self):
        self.temporary = []
        self.kept = []


def _describe(value):
    return "None" if value is None else type(value).__name__


class _Number:
    def __init__(self, ctype):
        self.ctype = ctype
        bits = 8 * ctypes.sizeof(ctype)
        signed = ctype(-1).value < 0
        self.low = -(1 << (bits - 1)) if signed else 0
        self.high = (1 << (bits - 1)) - 1 if signed else (1 << bits) - 1

    def convert(self, where, value, call):
        try:
            number = operator.index(value)
        except TypeError:
            raise TypeError("%s must be an integer, not %s" % (where, _describe(value))) from None
        if not self.low <= number <= self.high:
            raise OverflowError("%s must lie in %d .. %d, not %d" % (where, self.low, self.high, number))
        return number


class _Real:
    def __init__(self, ctype):
        self.ctype = ctype

    def convert(self, where, value, call):
        if isinstance(value, (str, bytes, bytearray)) or not (
                hasattr(type(value), "__float__") or hasattr(type(value), "__index__")):
            raise TypeError("%s must be a real number, not %s" % (where, _describe(value)))
        try:
            return float(value)
        except (TypeError, ValueError, OverflowError) as error:
            raise TypeError("%s must be a real number: %s" % (where, error)) from None


class _Text:
    ctype = ctypes.c_char_p

    def __init__(self, filename):
        self.filename = filename

    def convert(self, where, value, call):
        if self.filename and isinstance(value, os.PathLike):
            value = os.fspath(value)
        if isinstance(value, str):
            data = os.fsencode(value) if self.filename else value.encode("utf-8")
        elif isinstance(value, (bytes, bytearray)):
            data = bytes(value)
        else:
            kinds = "str, bytes or a path" if self.filename else "str or bytes"
            raise TypeError("%s must be %s, not %s" % (where, kinds, _describe(value)))
        if b"\0" in data:
            raise ValueError("%s holds a NUL character" % where)
        return data


class _Object:
    """A pointer to an engine object: an instance of the given classes, alive; None only where the
    callee takes null as "none"."""
    ctype = ctypes.c_void_p

    def __init__(self, accepts, description, none_allowed):
        self.accepts = accepts  # a function returning the tuple of accepted classes
        self.description = description
        self.none_allowed = none_allowed

    def convert(self, where, value, call):
        if value is None:
            if self.none_allowed:
                return None
            raise TypeError("%s must be %s, not None" % (where, self.description))
        if not isinstance(value, self.accepts()):
            raise TypeError("%s must be %s, not %s" % (where, self.description, _describe(value)))
        handle = value._handle
        if handle is None:
            raise ValueError("%s: the %s was destroyed" % (where, type(value).__name__))
        return handle


class _Nothing:
    """An interface no Python object implements (File, AudioCollider, AudioAttenuator): only None,
    which the callee takes as "none"."""
    ctype = ctypes.c_void_p

    def __init__(self, type_name):
        self.type_name = type_name

    def convert(self, where, value, call):
        if value is not None:
            raise TypeError("%s takes only None (no %s can be made from Python), not %s"
                            % (where, self.type_name, _describe(value)))
        return None


# Memory block element types: (array typecode, bytes per element).
_BLOCK_ELEMENTS = {
    "const unsigned char *": ("B", 1),
    "unsigned char *": ("B", 1),
    "short *": ("h", ctypes.sizeof(ctypes.c_short)),
    "float *": ("f", ctypes.sizeof(ctypes.c_float)),
}

# What the callee does with an input block.
_COPIED, _GIVEN, _FLAGS = "copied", "given", "flags"


class _Block:
    """An input memory block (any bytes-like object) followed in C by its length in elements. The
    callee only ever sees a copy: kept for the call when it copies, allocated with new[] when it takes
    the block over, kept by the object when it reads the block later."""
    ctype = ctypes.c_void_p

    def __init__(self, type_name, ownership):
        self.typecode, self.element_bytes = _BLOCK_ELEMENTS[type_name]
        self.ownership = ownership

    def convert(self, where, value, call, copy=False, take=True):
        if isinstance(value, str) or value is None:
            raise TypeError("%s must be a bytes-like object, not %s" % (where, _describe(value)))
        try:
            view = memoryview(value)
        except TypeError:
            raise TypeError("%s must be a bytes-like object, not %s" % (where, _describe(value))) from None
        size_bytes = view.nbytes
        if size_bytes % self.element_bytes:
            raise ValueError("%s holds %d bytes, not a whole number of %d-byte values"
                             % (where, size_bytes, self.element_bytes))
        data = view.tobytes()
        if self.ownership == _GIVEN or (self.ownership == _FLAGS and take and not copy):
            address = _new_array(size_bytes)
            ctypes.memmove(address, data, size_bytes)
        else:
            buffer = ctypes.create_string_buffer(data, max(size_bytes, 1))
            address = ctypes.addressof(buffer)
            (call.temporary if self.ownership != _FLAGS or copy else call.kept).append(buffer)
        return address, size_bytes // self.element_bytes


class _Output:
    """An output buffer of interleaved samples: the call's count parameter gives the frames, the
    engine's channel count the samples per frame. Returned as a NumPy array (frames, channels) when
    NumPy is there, else as an array.array."""
    ctype = ctypes.c_void_p

    def __init__(self, type_name):
        self.typecode, self.element_bytes = _BLOCK_ELEMENTS[type_name]

    def allocate(self, frames, channels):
        if _numpy is not None:
            dtype = _numpy.float32 if self.typecode == "f" else _numpy.int16
            samples = _numpy.zeros((frames, channels), dtype=dtype)
            return samples, samples.ctypes.data
        samples = array.array(self.typecode, bytes(frames * channels * self.element_bytes))
        return samples, samples.buffer_info()[0] if len(samples) else None


# ---- Functions ----

_OBJECT_KINDS = {name: kind for name, kind in _table.OBJECTS}
_classes = {}


_SCALARS = {"int": ctypes.c_int, "unsigned int": ctypes.c_uint, "unsigned char": ctypes.c_ubyte,
            "float": ctypes.c_float, "double": ctypes.c_double}


def _parameter_kind(type_name, name, ownership):
    if type_name in ("int", "unsigned int", "unsigned char"):
        return _Number(_SCALARS[type_name])
    if type_name in ("float", "double"):
        return _Real(_SCALARS[type_name])
    if type_name in ("const char *", "char *"):
        return _Text(filename=name.endswith("Filename"))
    if type_name in _BLOCK_ELEMENTS:
        # The engine's output buffers are named aBuffer; every other block is read.
        return _Output(type_name) if name == "aBuffer" else _Block(type_name, ownership)
    if type_name == "AudioSource *":
        return _Object(lambda: (_classes["SOURCE"],), "an audio source", False)
    if type_name == "Filter *":
        return _Object(lambda: (_classes["FILTER"],), "a filter or None", True)
    if type_name in ("File *", "AudioCollider *", "AudioAttenuator *"):
        return _Nothing(type_name[:-2])
    if type_name.endswith(" *") and type_name[:-2] in _OBJECT_KINDS:
        object_name = type_name[:-2]
        return _Object(lambda: (_classes[object_name],), "a " + object_name, False)
    raise ImportError("cantabo: no Python form for the C type %r of %s" % (type_name, name))


def block_ownership(functions, object_name, function_name, call, parameter_names):
    """What the callee does with the memory block of a function: the call kind of the table says it
    where it names one; otherwise aCopy and aTakeOwnership decide, and a short form whose full form
    takes them passes aCopy = false and aTakeOwnership = true, so it hands its block over."""
    if call == "CALL_MEM_FLAGS" or ("aCopy" in parameter_names and "aTakeOwnership" in parameter_names):
        return _FLAGS
    if call == "CALL_MEM_GIVEN":
        return _GIVEN
    if call == "CALL_MEM_COPIED":
        return _COPIED
    full = functions.get((object_name, function_name + "Ex"))
    if full is not None and "aCopy" in full and "aTakeOwnership" in full:
        return _GIVEN
    return _COPIED


_NAMES_OF = {(o, f): tuple(n for _, n in p) for o, f, _, _, p, _ in _table.FUNCTIONS}


class _Function:
    """One flat function as a method: its C function, its parameters and how Python passes them."""

    def __init__(self, object_name, name, result, call, parameters, doc, static=False):
        self.object_name = object_name
        self.name = name
        self.c_name = "%s_%s" % (object_name, name)
        self.qualname = "%s.%s" % (object_name, name)
        self.result = result
        self.call = call
        self.function = getattr(_lib, self.c_name)
        names = tuple(n for _, n in parameters)
        ownership = block_ownership(_NAMES_OF, object_name, name, call, names)
        self.kinds = [_parameter_kind(t, n, ownership) for t, n in parameters]
        self.c_names = names
        self.function.argtypes = tuple(k.ctype for k in self.kinds)
        self.function.restype = _result_ctype(result)
        # Python's parameters: all but the object, the lengths after blocks and the output buffers.
        self.python = []
        skip_next = False
        for index, (kind, c_name) in enumerate(zip(self.kinds, names)):
            if skip_next:
                skip_next = False
                continue
            if isinstance(kind, _Block):
                skip_next = True
            if index == 0 and not static and name != "create" or isinstance(kind, _Output):
                continue
            self.python.append(index)
        self.python_names = tuple(names[i] for i in self.python)
        self.output = next((i for i, k in enumerate(self.kinds) if isinstance(k, _Output)), None)
        self.keeps_sound = name.startswith("play") and "aSound" in names
        self.filter_slot = ("aFilterId" in names and "aFilter" in names and
                            isinstance(self.kinds[names.index("aFilter")], _Object))
        self.doc = doc
        self.static = static
        self.declaration = "%s %s(%s)" % (result, self.c_name, ", ".join("%s %s" % p for p in parameters))

    def bind(self, args, kwargs):
        given = len(args)
        expected = len(self.python_names)
        if given > expected:
            raise TypeError("%s() takes %d argument%s (%s) but %d were given" % (
                self.qualname, expected, "" if expected == 1 else "s", ", ".join(self.python_names), given))
        values = list(args) + [None] * (expected - given)
        present = [True] * given + [False] * (expected - given)
        for key, value in kwargs.items():
            if key not in self.python_names:
                raise TypeError("%s() has no parameter %r (it takes %s)" % (
                    self.qualname, key, ", ".join(self.python_names) or "none"))
            position = self.python_names.index(key)
            if present[position]:
                raise TypeError("%s() got two values for %s" % (self.qualname, key))
            values[position] = value
            present[position] = True
        missing = [n for n, p in zip(self.python_names, present) if not p]
        if missing:
            raise TypeError("%s() is missing %s" % (self.qualname, ", ".join(missing)))
        return values

    def arguments(self, handle, values, call):
        """The C arguments. Blocks come last, so that a block allocated for the callee is never left
        behind by a later argument that is refused."""
        c_args = [None] * len(self.kinds)
        if handle is not None:
            c_args[0] = handle
        order = sorted(range(len(self.python)), key=lambda p: isinstance(self.kinds[self.python[p]], _Block))
        for position in order:
            index = self.python[position]
            kind = self.kinds[index]
            where = "%s() argument %s" % (self.qualname, self.c_names[index])
            if isinstance(kind, _Block):
                flags = ()
                if kind.ownership == _FLAGS:
                    flags = (c_args[self.c_names.index("aCopy")] != 0,
                             c_args[self.c_names.index("aTakeOwnership")] != 0)
                c_args[index], c_args[index + 1] = kind.convert(where, values[position], call, *flags)
            else:
                c_args[index] = kind.convert(where, values[position], call)
        return c_args


def _result_ctype(result):
    if result == "void":
        return None
    if result in _SCALARS:
        return _SCALARS[result]
    if result == "const char *":
        return ctypes.c_char_p
    return ctypes.c_void_p  # create


def _python_result(declared, result):
    """What a method returns for the C result."""
    if declared.result == "int" and _returns_result_code(declared.name):
        if result != 0:
            raise Error(declared.c_name, result)
        return None
    if declared.result == "const char *":
        return None if result is None else result.decode("utf-8", "replace")
    return result


# ---- Objects ----

class _Base:
    """An engine object. It is destroyed when Python frees it (or by destroy()); while it is alive it
    keeps alive what the engine uses of Python's: the sources it plays, the filters in its slots and
    the memory it reads."""

    _kind = None
    _handle = None  # also for a subclass whose __init__ never made the object

    def __init__(self):
        handle = self._c_create()
        if not handle:
            raise MemoryError("%s_create returned no object" % type(self)._object_name)
        self._handle = handle
        self._lock = threading.RLock()
        self._playing = {}   # id -> source played by this object, while a voice may play it
        self._filters = {}   # filter slot -> filter
        self._memory = []    # blocks the object reads after the load that gave them
        self._finalizer = weakref.finalize(self, type(self)._c_destroy, handle)
        if self._kind == "ENGINE":
            _live_engines.add(self)

    def _release(self):
        """Destroys the object now; its methods refuse to run afterwards."""
        if self._handle is None:
            return
        with self._lock:
            if self._handle is None:
                return
            self._handle = None
            self._finalizer()
            self._playing.clear()
            self._filters.clear()
            self._memory.clear()

    def _forget_finished(self):
        # A queue keeps what it was given until it has played all of it; anything else keeps a
        # source while some live engine has a voice of it.
        if hasattr(self, "_c_queue_count"):
            if self._c_queue_count(self._handle) == 0:
                self._playing.clear()
            return
        for key, sound in list(self._playing.items()):
            if sound._handle is None or not any(
                    engine._handle is not None and engine._c_count(engine._handle, sound._handle) > 0
                    for engine in list(_live_engines)):
                del self._playing[key]

    # A copy would be a second owner of the same engine object, which would then be destroyed twice.
    def __copy__(self):
        raise TypeError("a cantabo.%s cannot be copied" % type(self).__name__)

    def __deepcopy__(self, memo):
        return self.__copy__()

    def __reduce_ex__(self, protocol):
        raise TypeError("a cantabo.%s cannot be pickled" % type(self).__name__)

    def __repr__(self):
        state = "destroyed" if self._handle is None else "at 0x%x" % self._handle
        return "<cantabo.%s %s>" % (type(self).__name__, state)


_live_engines = weakref.WeakSet()


def _method(declared):
    def invoke(self, *args, **kwargs):
        if not isinstance(self, _classes[declared.object_name]):
            raise TypeError("%s() must be called on a %s, not %s" % (declared.qualname, declared.object_name,
                                                                     _describe(self)))
        values = declared.bind(args, kwargs)
        if declared.name == "destroy":
            self._release()
            return None
        if self._handle is None:
            raise ValueError("%s(): the %s was destroyed" % (declared.qualname, declared.object_name))
        with self._lock:
            handle = self._handle
            if handle is None:  # destroyed by another thread meanwhile
                raise ValueError("%s(): the %s was destroyed" % (declared.qualname, declared.object_name))
            call = _Call()
            c_args = declared.arguments(handle, values, call)
            samples = None
            if declared.output is not None:
                frames = c_args[declared.output + 1]
                channels = self._c_channels(handle)
                samples, c_args[declared.output] = declared.kinds[declared.output].allocate(frames, channels)
            if declared.keeps_sound:
                self._forget_finished()
            result = declared.function(*c_args)
            if call.kept:
                self._memory.extend(call.kept)
            if declared.keeps_sound:
                sound = values[declared.python_names.index("aSound")]
                self._playing[id(sound)] = sound
            if declared.filter_slot:
                slot = values[declared.python_names.index("aFilterId")]
                chosen = values[declared.python_names.index("aFilter")]
                if chosen is None:
                    self._filters.pop(slot, None)
                else:
                    self._filters[slot] = chosen
        if samples is not None:
            return samples
        return _python_result(declared, result)

    invoke.__name__ = declared.name
    invoke.__qualname__ = declared.qualname
    invoke.__module__ = "cantabo"
    invoke.__doc__ = _docstring(declared)
    invoke.__signature__ = inspect.Signature(
        [inspect.Parameter("self", inspect.Parameter.POSITIONAL_OR_KEYWORD)] +
        [inspect.Parameter(n, inspect.Parameter.POSITIONAL_OR_KEYWORD) for n in declared.python_names])
    return invoke


def _static_method(declared):
    def invoke(*args, **kwargs):
        values = declared.bind(args, kwargs)
        return _python_result(declared, declared.function(*declared.arguments(None, values, _Call())))
    invoke.__name__ = declared.name
    invoke.__qualname__ = declared.qualname
    invoke.__module__ = "cantabo"
    invoke.__doc__ = _docstring(declared)
    invoke.__signature__ = inspect.Signature(
        [inspect.Parameter(n, inspect.Parameter.POSITIONAL_OR_KEYWORD) for n in declared.python_names])
    return staticmethod(invoke)


def _create_method(declared):
    def create(cls):
        return cls()
    create.__name__ = "create"
    create.__qualname__ = declared.qualname
    create.__module__ = "cantabo"
    create.__doc__ = _docstring(declared)
    return classmethod(create)


def _docstring(declared):
    lines = [declared.declaration]
    text = declared.doc
    if text:
        lines += ["", text]
    notes = []
    if declared.name == "create":
        notes.append("In Python: %s() makes a new object as well; it is destroyed when Python frees it."
                     % declared.object_name)
    if declared.name == "destroy":
        notes.append("In Python: destroys the object now; its methods raise ValueError afterwards.")
    blocks = [declared.c_names[i] for i, k in enumerate(declared.kinds) if isinstance(k, _Block)]
    if blocks:
        notes.append("In Python: %s is any bytes-like object; its length is passed for it." % blocks[0])
        if any(k.ownership == _FLAGS for k in declared.kinds if isinstance(k, _Block)):
            notes.append("In Python: the callee is given a copy of the block, never the object itself; aCopy and "
                         "aTakeOwnership reach it unchanged, and the copy lives as long as they say (for the call, "
                         "until the callee frees it, or as long as this object).")
    if declared.output is not None:
        notes.append("In Python: returns the mixed frames, interleaved: a NumPy array of shape "
                     "(frames, channels) when NumPy is installed, else an array.array.")
    if declared.result == "int" and _returns_result_code(declared.name):
        notes.append("In Python: returns None; a result other than NO_ERROR raises cantabo.Error.")
    if notes:
        lines += [""] + notes
    return "\n".join(lines)


def _make_classes():
    functions = {}
    for object_name, name, result, call, parameters, doc in _table.FUNCTIONS:
        functions.setdefault(object_name, []).append(_Function(object_name, name, result, call, parameters, doc))
    for object_name, name, result, parameters, doc in _table.STATIC_FUNCTIONS:
        functions.setdefault(object_name, []).append(
            _Function(object_name, name, result, "CALL_PLAIN", parameters, doc, static=True))

    class AudioSource(_Base):
        """Every audio source: what an engine, a bus or a queue plays."""
        _kind = "SOURCE"

    class Filter(_Base):
        """Every filter: what a source's or the engine's filter slots hold."""
        _kind = "FILTER"

    _classes["SOURCE"], _classes["FILTER"] = AudioSource, Filter
    bases = {"ENGINE": _Base, "SOURCE": AudioSource, "FILTER": Filter}
    made = {}
    for object_name, kind in _table.OBJECTS:
        namespace = {"_kind": kind, "_object_name": object_name, "__module__": "cantabo",
                     "__doc__": _table.OBJECT_DOCS.get(object_name, "The %s object of the engine." % object_name)}
        for declared in functions[object_name]:
            if declared.static:
                namespace[declared.name] = _static_method(declared)
            elif declared.name == "create":
                namespace["_c_create"] = staticmethod(declared.function)
                namespace["create"] = _create_method(declared)
            else:
                if declared.name == "destroy":
                    namespace["_c_destroy"] = staticmethod(declared.function)
                namespace[declared.name] = _method(declared)
        if kind == "ENGINE":
            by_name = {s.name: s for s in functions[object_name]}
            namespace["_c_count"] = staticmethod(by_name["countAudioSource"].function)
            namespace["_c_channels"] = staticmethod(by_name["getBackendChannels"].function)
        queue_count = next((s for s in functions[object_name] if s.name == "getQueueCount"), None)
        if queue_count is not None:
            namespace["_c_queue_count"] = staticmethod(queue_count.function)
        cls = type(object_name, (bases[kind],), namespace)
        _classes[object_name] = cls
        made[object_name] = cls
    AudioSource.__module__ = Filter.__module__ = "cantabo"
    return AudioSource, Filter, made


AudioSource, Filter, classes = _make_classes()


def _result_text(code):
    return classes["Cantabo"].resultText(code) if 0 <= code < 1 << 32 else "Other error"


# ---- Named constants ----

def _constant_value(spelled):
    """The value of a constant as C spells it: 7, 0x1, 44100.0f."""
    try:
        return int(spelled, 0)
    except ValueError:
        return float(spelled[:-1] if spelled.endswith(("f", "F")) else spelled)


def _make_constants():
    """An enum per group of the C header's named constants (IntFlag for bits), named after the
    group's title ("Attenuation models" is AttenuationModels); each member keeps its C name without
    the CANTABO_ prefix. Returns the enums and every constant by name (members of the enums, or plain
    numbers where a group holds a value that is not whole)."""
    enums, constants = {}, {}
    for title, text, members in _table.CONSTANTS:
        class_name = "".join(word[:1].upper() + word[1:] for word in title.split())
        values = []
        for c_name, spelled, comment in members:
            name = c_name[len("CANTABO_"):] if c_name.startswith("CANTABO_") else c_name
            value = _constant_value(spelled)
            if isinstance(value, int):
                values.append((name, value, spelled))
            else:
                constants[name] = value
        if not values:
            continue
        bits = all(spelled.lower().startswith("0x") for _, _, spelled in values)
        kind = enum.IntFlag if bits else enum.IntEnum
        made = kind(class_name, [(name, value) for name, value, _ in values], module="cantabo")
        made.__doc__ = text
        enums[class_name] = made
        for name, _, _ in values:
            constants[name] = made[name]
        if any(name == "NO_ERROR" for name, _, _ in values):
            _RESULT_NAMES.update((value, name) for name, value, _ in values)
    return enums, constants


enums, constants = _make_constants()
