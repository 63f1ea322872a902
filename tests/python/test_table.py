# The module offers every function of the installed C header, under the names the header gives, and
# each can be called with ordinary values of its parameter types.
import inspect
import os
import re
import subprocess

import pytest

import cantabo
import cantabo._binding as binding
import cantabo._table as table


INCLUDE = os.path.join(os.environ["CANTABO_TEST_PREFIX"], "include")


def header_functions():
    """Every Object_function the installed C header declares, read by the C preprocessor."""
    include = INCLUDE
    text = subprocess.run(["cc", "-std=c99", "-E", "-P", "-I" + include, "-x", "c", "-"],
                          input="#include <cantabo/cantabo_c.h>\n", capture_output=True, text=True,
                          check=True).stdout
    return set(re.findall(r"\b([A-Z][A-Za-z0-9]*_[A-Za-z0-9]+) *\(", text))


def module_functions():
    names = set()
    for class_name in cantabo.__all__:
        cls = getattr(cantabo, class_name)
        if not isinstance(cls, type) or not issubclass(cls, binding._Base) or cls in (cantabo.AudioSource,
                                                                                      cantabo.Filter):
            continue
        for name, member in vars(cls).items():
            if not name.startswith("_") and (inspect.isfunction(member) or
                                             isinstance(member, (classmethod, staticmethod))):
                names.add("%s_%s" % (class_name, name))
    return names


def test_module_has_exactly_the_functions_of_the_c_header():
    expected = header_functions()
    assert len(expected) > 400, "the header could not be read"
    offered = module_functions()
    assert sorted(expected - offered) == [], "functions of the header the module lacks"
    assert sorted(offered - expected) == [], "methods the header does not declare"


def header_constants():
    """Every named constant of the installed C header with its value as C spells it."""
    with open(os.path.join(INCLUDE, "cantabo", "cantabo_c.h")) as header:
        return dict(re.findall(r"^#define CANTABO_(\w+) ([-0-9][0-9A-Fa-fx.e+-]*f?)\b", header.read(), re.M))


def test_module_has_the_constants_of_the_c_header():
    expected = header_constants()
    assert len(expected) > 50, "the header could not be read"
    for name, spelled in expected.items():
        value = getattr(cantabo, name)
        if spelled.endswith("f") and not spelled.startswith("0x"):
            assert value == pytest.approx(float(spelled[:-1]), rel=1e-7), name
        else:
            assert value == int(spelled, 0) and isinstance(value, int), name
    exported = {n for n in cantabo.__all__ if n.isupper()}
    assert sorted(exported - set(expected)) == []
    # Grouped as the header groups them; flags combine as bits.
    assert cantabo.AttenuationModels.ATTEN_INVERSE is cantabo.ATTEN_INVERSE
    assert isinstance(cantabo.FLAG_ROUNDOFF_CLIP | cantabo.FLAG_VISUALIZATION, cantabo.InitialisationFlags)
    assert cantabo.SfxrPresets(2).name == "SFXR_EXPLOSION"


def test_docstrings_carry_the_declaration_and_documentation():
    for object_name, name, result, _, parameters, doc in table.FUNCTIONS + tuple(
            (o, f, r, None, p, d) for o, f, r, p, d in table.STATIC_FUNCTIONS):
        method = getattr(getattr(cantabo, object_name), name)
        text = method.__doc__
        assert text.startswith("%s %s_%s(" % (result, object_name, name)), (object_name, name)
        assert doc and doc in text, "%s_%s has no documentation" % (object_name, name)
    assert "loads" in cantabo.Wav.load.__doc__ and "aFilename" in cantabo.Wav.load.__doc__
    assert cantabo.Bus.__doc__ and "sub-mix" in cantabo.Bus.__doc__


def test_a_short_form_whose_full_form_takes_the_flags_hands_its_block_over():
    # The rule the module uses for blocks that the call kind leaves open agrees with every call kind
    # the table does give.
    names = {(o, f): tuple(n for _, n in p) for o, f, _, _, p, _ in table.FUNCTIONS}
    checked = 0
    for object_name, name, _, call, parameters, _ in table.FUNCTIONS:
        if call.startswith("CALL_MEM_"):
            derived = binding.block_ownership(names, object_name, name, "CALL_PLAIN", names[(object_name, name)])
            assert derived == {"CALL_MEM_GIVEN": "given", "CALL_MEM_COPIED": "copied",
                               "CALL_MEM_FLAGS": "flags"}[call], (object_name, name)
            checked += 1
    assert checked > 10


def ordinary_value(type_name):
    """An ordinary value of a parameter type."""
    if type_name in ("int", "unsigned int", "unsigned char"):
        return 1
    if type_name in ("float", "double"):
        return 0.5
    if type_name in ("const char *", "char *"):
        return "hello"
    if type_name in binding._BLOCK_ELEMENTS:
        return bytes(8)
    if type_name == "AudioSource *":
        return cantabo.Sfxr()
    if type_name == "Filter *":
        return cantabo.EchoFilter()
    if type_name in ("File *", "AudioCollider *", "AudioAttenuator *"):
        return None
    return getattr(cantabo, type_name[:-2])()


RESULT_TYPES = {"int": (type(None), int), "unsigned int": (int,), "unsigned char": (int,), "float": (float,),
                "double": (float,), "void": (type(None),), "const char *": (str,)}


@pytest.mark.parametrize("object_name", [name for name, _ in table.OBJECTS])
def test_every_function_is_callable_by_name(object_name, engine):
    cls = getattr(cantabo, object_name)
    statics = [(o, f, r, None, p, d) for o, f, r, p, d in table.STATIC_FUNCTIONS]
    for _, name, result, _, parameters, _ in [f for f in table.FUNCTIONS + tuple(statics) if f[0] == object_name]:
        if name == "create":
            assert isinstance(cls.create(), cls)
            continue
        # The engine's calls that end or restart it get an engine of their own.
        ends = object_name == "Cantabo" and name in ("destroy", "deinit", "init", "initEx")
        target = cls() if object_name != "Cantabo" or ends else engine
        method = getattr(cls if (object_name, name) in [s[:2] for s in statics] else target, name)
        types = dict((n, t) for t, n in parameters)
        arguments = [ordinary_value(types[n]) for n in inspect.signature(method).parameters]
        if name == "initEx":
            arguments = [0] * len(arguments)  # every default: 44100 Hz, stereo, 2048 frames
        try:
            value = method(*arguments)
        except cantabo.Error as error:
            assert result == "int" and error.code > 0 and error.function == "%s_%s" % (object_name, name)
            continue
        if name.startswith("mix"):
            assert len(value) == 1 and len(value[0]) == engine.getBackendChannels(), name
        else:
            assert isinstance(value, RESULT_TYPES[result]), (object_name, name, value)
