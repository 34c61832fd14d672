# Type stubs of the koru module (the extension koru._koru), for editors.
from os import PathLike
from typing import Iterator, Literal, Optional, Sequence, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str

_Frequencies = Union[Sequence[float], npt.NDArray[np.floating], npt.NDArray[np.integer]]
_Path = Union[str, PathLike[str]]
_Note = dict[str, Union[float, str, None]]

class InputError(ValueError): ...

class Response:
    w: npt.NDArray[np.float64]
    value: npt.NDArray[np.complex128]
    magnitude: npt.NDArray[np.float64]
    db: npt.NDArray[np.float64]
    phase_deg: npt.NDArray[np.float64]
    phase_360_deg: npt.NDArray[np.float64]
    group_delay: npt.NDArray[np.float64]
    frequency_unit: str
    delay_unit: str
    notes: list[_Note]

class Sensitivity:
    w: npt.NDArray[np.float64]
    names: list[str]
    value: npt.NDArray[np.float64]
    peak: npt.NDArray[np.float64]
    sensitivity: npt.NDArray[np.float64]
    frequency_unit: str
    notes: list[_Note]
    def __iter__(self) -> Iterator[Union[list[str], npt.NDArray[np.float64]]]: ...
    def __len__(self) -> int: ...

class Root:
    kind: Literal["zero", "pole"]
    index: int
    value: complex
    q: Optional[float]
    wo: Optional[float]
    sensitivities: dict[str, tuple[Optional[float], Optional[float]]]
    derivatives: dict[str, Optional[complex]]
    note: str

class Interval:
    inv_k_from: Optional[float]
    inv_k_to: Optional[float]
    stable: bool
    closed_loop_rhp_poles: Optional[int]
    marginal: bool
    encirclements: int
    note: str

class Criterion:
    open_loop_rhp_poles: int
    intervals: list[Interval]
    notes: list[_Note]
    def __iter__(self) -> Iterator[Interval]: ...
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, i: int) -> Interval: ...
    @overload
    def __getitem__(self, i: slice) -> list[Interval]: ...

class Margins:
    unit_circle_crossings: list[dict[str, float]]
    real_axis_crossings: list[dict[str, Union[float, str, None]]]
    gain_margins: list[dict[str, float]]
    phase_margins: list[dict[str, float]]
    gain_margin: Optional[dict[str, float]]
    phase_margin: Optional[dict[str, float]]
    vector_margin: dict[str, Optional[float]]
    value_at_zero: Optional[float]
    value_at_infinity: Optional[float]
    closed_loop_stable: bool
    closed_loop_rhp_poles: Optional[int]
    frequency_unit: str
    notes: list[_Note]

class Tolerance:
    w: npt.NDArray[np.float64]
    db: npt.NDArray[np.float64]
    worst_low_db: npt.NDArray[np.float64]
    worst_high_db: npt.NDArray[np.float64]
    rss_low_db: npt.NDArray[np.float64]
    rss_high_db: npt.NDArray[np.float64]
    mc_p1_db: npt.NDArray[np.float64]
    mc_p50_db: npt.NDArray[np.float64]
    mc_p99_db: npt.NDArray[np.float64]
    mc_min_db: npt.NDArray[np.float64]
    mc_max_db: npt.NDArray[np.float64]
    distribution: str
    tolerances: dict[str, float]
    poles: list[dict[str, Optional[float]]]
    monte_carlo: Optional[dict[str, Union[int, str]]]
    frequency_unit: str
    notes: list[_Note]

class Function:
    @property
    def title(self) -> str: ...
    @property
    def label(self) -> str: ...
    @property
    def numerator(self) -> npt.NDArray[np.float64]: ...
    @property
    def denominator(self) -> npt.NDArray[np.float64]: ...
    @property
    def zeros(self) -> npt.NDArray[np.complex128]: ...
    @property
    def poles(self) -> npt.NDArray[np.complex128]: ...
    @property
    def gain(self) -> float: ...
    @property
    def frequency_unit(self) -> str: ...
    @property
    def hertz_per_unit(self) -> float: ...
    @property
    def notes(self) -> list[_Note]: ...
    def response(self, w: _Frequencies, hz: bool = False) -> npt.NDArray[np.complex128]: ...
    def bode(self, w: _Frequencies, hz: bool = False) -> Response: ...
    def margins(self, hz: bool = False) -> Margins: ...
    def criterion(self) -> Criterion: ...
    def complement(self, type: Literal["low", "high"]) -> Function: ...
    def roots(self, hz: bool = False, element: Optional[str] = None) -> list[Root]: ...
    def write_folder(self, folder: _Path) -> None: ...

class Circuit(Function):
    @property
    def elements(self) -> dict[str, float]: ...
    def sensitivity(self, w: _Frequencies, hz: bool = False, element: Optional[str] = None) -> Sensitivity: ...
    def tolerance(self, tolerances: dict[str, float], w: _Frequencies, monte_carlo: Optional[int] = None,
                  seed: int = 1, distribution: Literal["uniform", "normal"] = "uniform",
                  hz: bool = False) -> Tolerance: ...

def read_netlist(path: _Path, output: str, normalize: Optional[float] = None) -> Circuit: ...
def read_folder(path: _Path) -> Union[Circuit, Function]: ...
def tf(expression: Optional[str] = None, *, num: Optional[Sequence[float]] = None,
       den: Optional[Sequence[float]] = None, normalize: Optional[float] = None,
       title: Optional[str] = None) -> Function: ...
def zpk(zeros: Sequence[complex], poles: Sequence[complex], gain: float, *, normalize: Optional[float] = None,
        title: Optional[str] = None) -> Function: ...

class Design:
    report: dict
    function: Function
    @property
    def netlist(self) -> str: ...
    def write_folder(self, folder: _Path) -> None: ...

def design(type: Literal["lowpass", "highpass", "bandpass", "bandstop"], *,
           family: Optional[str] = None, order: Optional[int] = None,
           pass_hz: Union[float, tuple[float, float], None] = None,
           stop_hz: Union[float, tuple[float, float], None] = None, ripple: Optional[float] = None,
           attenuation: Optional[float] = None, realize: Optional[str] = None, resistors: Optional[str] = None,
           capacitors: Optional[str] = None, impedance: Optional[float] = None, amplifier: Optional[str] = None,
           tol: Union[str, dict[str, float], None] = None, monte_carlo: Optional[int] = None,
           seed: Optional[int] = None, title: Optional[str] = None) -> Design: ...
